// Ostrel's document (C_HaldorDoc): empty; the single-document template needs one.
#pragma once

#include "afxwin.h"

class C_HaldorDoc : public CDocument {
    DECLARE_DYNCREATE(C_HaldorDoc)

public:
    BOOL OnNewDocument() override;
};
