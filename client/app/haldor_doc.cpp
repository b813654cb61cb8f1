/*
 * Makes the document creatable at run time and adds nothing to CDocument's behaviour.
 */
#include "haldor_doc.h"

IMPLEMENT_DYNCREATE(C_HaldorDoc, CDocument)

BOOL C_HaldorDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
