/*
 * Checks the run-time class records that the DECLARE and IMPLEMENT macros attach to CObject
 * classes. A small shape hierarchy mixes a class that can only be identified, classes that can
 * also be created and one with no declaration, and the test asks their records about name, size,
 * ancestry and creation.
 */
#include "afx_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "afx_collections.h"

namespace {

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)

public:
    int radius = 7;

protected:
    CCircle() = default;  // made through CreateObject, as views are
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
    DECLARE_DYNCREATE(CSquare)
};
IMPLEMENT_DYNCREATE(CSquare, CShape)

// A class without its own declaration answers with its base's.
class CUnnamedShape : public CSquare {};

TEST(RuntimeClass, ObjectsKnowTheirClassAndItsBases) {
    const std::unique_ptr<CObject> circle(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    EXPECT_STREQ(circle->GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(circle->GetRuntimeClass()->m_nObjectSize, static_cast<int>(sizeof(CCircle)));
    // The value 7 shows that CCircle's constructor ran, not merely that memory of the right size
    // was handed out.
    EXPECT_EQ(static_cast<CCircle*>(circle.get())->radius, 7);
    EXPECT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle->IsKindOf(RUNTIME_CLASS(CSquare)));

    const CUnnamedShape unnamed;
    EXPECT_EQ(unnamed.GetRuntimeClass(), RUNTIME_CLASS(CSquare));
    EXPECT_TRUE(RUNTIME_CLASS(CSquare)->IsDerivedFrom(RUNTIME_CLASS(CShape)));
    EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CSquare)));

    // Only DYNCREATE classes can be made by name of class.
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
    // A null base marks the root of the hierarchy, where a walk up the base pointers ends.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    // The framework's own classes carry theirs.
    const CPtrList list;
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CPtrList)));
    EXPECT_FALSE(list.IsKindOf(RUNTIME_CLASS(CMapPtrToPtr)));
}

}  // namespace
