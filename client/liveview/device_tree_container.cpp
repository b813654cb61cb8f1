/*
 * Lays a row of buttons over a tree window that is made elsewhere, and turns button clicks into
 * main window commands. OnInitDialog adopts the tree as a child; from then on each resize runs
 * LayOut, which takes its rectangles from the pure function LayTreePanelOut and moves the windows.
 * A missing tree or button window is skipped.
 */
#include "device_tree_container.h"

#include "common/language.h"
#include "ostrel_resource.h"

namespace liveview {

TreePanelLayout LayTreePanelOut(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    TreePanelLayout layout;
    const int buttonWidth = width / 3;
    // The division truncates: at width 100 the buttons end at 33, 66 and 99, and one pixel stays
    // free on the right.
    for (int i = 0; i < 3; ++i)
        layout.buttons[i] = CRect(i * buttonWidth, 0, (i + 1) * buttonWidth, kTreeButtonHeight);
    // A client area lower than the button row gives an empty tree rectangle, not an inverted one.
    layout.tree = CRect(0, kTreeButtonHeight, width, std::max(height, kTreeButtonHeight));
    return layout;
}

}  // namespace liveview

namespace {
constexpr int kButtons[] = {IDC_TREE_SEARCH, IDC_TREE_ADD, IDC_TREE_PLAYBACK};
}

CDeviceTreeContainer::CDeviceTreeContainer() : CDialogEx(IDD_DEVICE_TREE_CONTAINER) {}

BEGIN_MESSAGE_MAP(CDeviceTreeContainer, CDialogEx)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_TREE_SEARCH, &CDeviceTreeContainer::OnSearch)
ON_BN_CLICKED(IDC_TREE_ADD, &CDeviceTreeContainer::OnAdd)
ON_BN_CLICKED(IDC_TREE_PLAYBACK, &CDeviceTreeContainer::OnPlayback)
END_MESSAGE_MAP()

BOOL CDeviceTreeContainer::OnInitDialog() {
    CDialogEx::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_DEVICE_TREE_CONTAINER);
    // The tree must change parent before LayOut, since MoveWindow takes coordinates relative to
    // the parent.
    if (m_pTree && m_pTree->m_hWnd) m_pTree->SetParent(this);
    LayOut();
    return TRUE;
}

void CDeviceTreeContainer::OnSize(UINT nType, int cx, int cy) {
    CDialogEx::OnSize(nType, cx, cy);
    LayOut();
}

void CDeviceTreeContainer::LayOut() {
    CRect client;
    GetClientRect(&client);
    const liveview::TreePanelLayout layout = liveview::LayTreePanelOut(client.Width(), client.Height());
    // A button that does not exist leaves no gap: the next one takes its place.
    int slot = 0;
    for (const int id : kButtons) {
        if (CWnd* button = GetDlgItem(id)) button->MoveWindow(layout.buttons[slot++]);
    }
    if (m_pTree && m_pTree->m_hWnd) m_pTree->MoveWindow(layout.tree);
}

void CDeviceTreeContainer::PostToMainWindow(UINT command) {
    // Posted, so the click handler returns before the command runs; a zero lParam makes it look
    // like a menu choice.
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, command, 0);
}

void CDeviceTreeContainer::OnSearch() { PostToMainWindow(ID_SEARCH_DEVICE); }
void CDeviceTreeContainer::OnAdd() { PostToMainWindow(ID_DEVICE_CONFIG); }
void CDeviceTreeContainer::OnPlayback() { PostToMainWindow(ID_PLAYBACK); }
