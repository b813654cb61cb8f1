// CObject and run-time class information: what the framework and the programs use to ask an
// object for its class (IsKindOf) and to make objects of a class named at run time
// (CreateObject), as document templates and frames do with their views.
//
//   class CMyView : public CView {
//       DECLARE_DYNCREATE(CMyView)         // or DECLARE_DYNAMIC without creation
//   };
//   IMPLEMENT_DYNCREATE(CMyView, CView)    // in one source file
//   CObject* view = RUNTIME_CLASS(CMyView)->CreateObject();
//
// Each class's CRuntimeClass is constant-initialised (no start-up order between libraries).
// There is no serialization and no class list by name.
#pragma once

#include "wintypes.h"

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();  // NULL: not creatable at run time
    CRuntimeClass* m_pBaseClass;      // NULL for CObject

    // A new object of the class (operator new), or NULL when the class is not DYNCREATE.
    CObject* CreateObject() const;
    // TRUE when the class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

// The base of the framework's classes. Objects are not copied: a CObject stands for one
// thing (a window, a list), as in the framework.
class CObject {
public:
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static CRuntimeClass runtimeClassCObject;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::runtimeClass##class_name)

#define DECLARE_DYNAMIC(class_name)                \
public:                                            \
    static CRuntimeClass runtimeClass##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define PX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, creator)                                      \
    constinit CRuntimeClass class_name::runtimeClass##class_name = {                                         \
        #class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, creator, RUNTIME_CLASS(base_class_name)}; \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    PX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)           \
    CObject* class_name::CreateObject() { return new class_name; } \
    PX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)
