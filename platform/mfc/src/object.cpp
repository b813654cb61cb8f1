/*
 * Answers type questions at run time by walking a chain of CRuntimeClass records from an object's
 * own class through its bases, which ends at CObject's null base.
 */
#include "afx_object.h"

constinit CRuntimeClass CObject::runtimeClassCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                                        nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// A class counts as derived from itself, since the walk starts at this record; a null pBaseClass
// gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* current = this; current; current = current->m_pBaseClass)
        if (current == pBaseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
