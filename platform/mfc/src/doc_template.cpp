// Document templates and the application's File New: document, frame and view made together.
#include "afx_app.h"
#include "afx_frame.h"
#include "frame_or_view.h"

// Builds the document, frame and view of an application from the classes named in a template, and
// handles File New. CWinApp keeps the templates and asks the first one to open a document without
// a path. CSingleDocTemplate then reuses its only document and that document's frame, or creates
// them, gives the document a default title, lets it start afresh and finally updates the frame. On
// a failure it removes what this call has made. The template's strings come from one resource
// whose fields AfxExtractSubString separates.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep) {
    // Emptied first, so a failed call leaves no old text behind.
    rString.Empty();
    if (!lpszFullString || iSubString < 0) return FALSE;
    LPCTSTR field = lpszFullString;
    // Skips one separator per field. In "A\nB\n\nC" index 2 is an empty field and succeeds, while
    // index 4 finds no fourth separator and fails.
    for (; iSubString > 0; --iSubString) {
        field = wcschr(field, chSep);
        if (!field) return FALSE;
        ++field;
    }
    const LPCTSTR end = wcschr(field, chSep);
    // The last field has no separator after it and runs to the end of the string.
    rString = end ? CString(field, static_cast<int>(end - field)) : CString(field);
    return TRUE;
}

// ---- CDocTemplate -------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource),
      m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {
    m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate() = default;

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    return AfxExtractSubString(rString, m_strDocStrings, index);
}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* document =
        static_cast<CDocument*>(px::mfc::CreateObjectOfKind(m_pDocClass, RUNTIME_CLASS(CDocument)));
    if (!document) return nullptr;
    AddDocument(document);
    return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    auto* frame =
        static_cast<CFrameWnd*>(px::mfc::CreateObjectOfKind(m_pFrameClass, RUNTIME_CLASS(CFrameWnd)));
    if (!frame) return nullptr;
    // Lives on the stack, so the pointer handed to LoadFrame is valid only during that call.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = pOther;
    // A frame that fails deletes itself.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString title;
    // A name field that is missing and one that is there but empty both lead to the fallback
    // title.
    if (!GetDocString(title, docName) || title.IsEmpty()) title = L"Untitled";
    pDocument->SetTitle(title);
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

// ---- CSingleDocTemplate ----------------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    // A document still shown stays with its views; it only forgets the template.
    if (m_pOnlyDoc) CDocTemplate::RemoveDocument(m_pOnlyDoc);
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    // Only the remembered document clears the pointer; removing another leaves it in place.
    if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    if (lpszPathName) return nullptr;  // documents are never read from files
    CDocument* document = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool newDocument = false;
    if (document) {
        // File New again: the same document in the same frame starts afresh.
        POSITION pos = document->GetFirstViewPosition();
        // The frame is reached through the first view, so a document without views gets a new
        // frame below.
        if (pos) frame = document->GetNextView(pos)->GetParentFrame();
    } else {
        document = CreateNewDocument();
        if (!document) return nullptr;
        newDocument = true;
    }
    const bool newFrame = frame == nullptr;
    if (newFrame) {
        // Kept alive while its views come and go during a creation that may fail.
        const BOOL autoDelete = document->m_bAutoDelete;
        // Otherwise the document could delete itself with its last view when frame creation fails,
        // and the code below would go on using, or delete again, a dead object.
        document->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(document, nullptr);
        document->m_bAutoDelete = autoDelete;
        if (!frame) {
            // Only a document made by this call is deleted; one that was there before stays with
            // the template.
            if (newDocument) delete document;
            return nullptr;
        }
    }
    // Set before OnNewDocument, so that the document can still choose another title there.
    SetDefaultTitle(document);
    // If the document refuses, a frame that was already open stays open; only a new one is
    // destroyed.
    if (!document->OnNewDocument()) {
        // The frame's end takes its views and with them the document.
        if (newFrame) frame->DestroyWindow();
        return nullptr;
    }
    CWinThread* thread = AfxGetThread();
    // The first frame becomes the thread's main window, before it is updated and shown.
    // ProcessShellCommand later judges its success by this pointer.
    if (newFrame && thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, document, bMakeVisible);
    return document;
}

// ---- the application's side ------------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    // The order of adding matters, because File New uses only the front template. Null is ignored.
    if (pTemplate) templates_.push_back(pTemplate);
}

void CWinApp::OnFileNew() {
    if (!templates_.empty()) templates_.front()->OpenDocumentFile(nullptr);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
        // OnFileNew returns nothing, so the presence of a main window serves as the result.
        case CCommandLineInfo::FileNew: OnFileNew(); return m_pMainWnd != nullptr;
        case CCommandLineInfo::FileNothing: return TRUE;
        default: return FALSE;  // opening, printing and registering are not supported
    }
}
