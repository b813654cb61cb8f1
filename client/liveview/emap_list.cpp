/*
 * Carries out what the map tree asks. A message is checked against the known records and
 * dispatched to its handler, which updates the record, the picture copy, the tree item and the
 * view together; adding, changing, renaming and deleting are also logged. The list owns the
 * records, while the tree items and the view hold raw pointers to them. A deletion therefore
 * clears the view and the tree item before it frees the record.
 */
#include "emap_list.h"

#include <cstdlib>
#include <vector>

#include "common/helpers.h"
#include "common/language.h"
#include "emap_element.h"
#include "emap_tree.h"
#include "emap_view.h"
#include "fileapi.h"
#include "ostrel_resource.h"

namespace liveview {

namespace {

constexpr int kNameTail = 240;

// The window goes before clear() frees the CEMapElement that wraps it; an icon without a window is
// only freed.
void DestroyElements(EMapNode& map) {
    for (auto& [id, element] : map.elements)
        if (element->m_hWnd) element->DestroyWindow();
    map.elements.clear();
}

}  // namespace

void CEMapList::Attach(CMapTree* tree, CEMapView* view) {
    tree_ = tree;
    view_ = view;
}

// The pointer in wParam is only compared until IsKnown finds it, so a stale one is never
// dereferenced. A null map passes: it means the top level for an add, and the other handlers
// return FALSE for it.
LRESULT CEMapList::OnMapTreeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* map = reinterpret_cast<EMapNode*>(wParam);
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    // Only records of the list: a map deleted meanwhile names nothing.
    if (map && !IsKnown(map)) return 0;
    switch (message) {
        case WM_MAPTREE_ADD: return OnMapTreeAdd(map, text);
        case WM_MAPTREE_DELETE: return OnMapTreeDelete(map);
        case WM_MAPTREE_CHANGE: return OnMapTreeChange(map, text);
        case WM_MAPTREE_RENAME: return OnMapTreeRename(map, text);
        case WM_MAPTREE_OPEN: return OnMapTreeOpen(map);
        default: return 0;
    }
}

bool CEMapList::IsKnown(const EMapNode* map) const {
    for (const auto& record : m_mapList)
        if (record.get() == map) return true;
    return false;
}

CString CEMapList::PictureExtension(LPCWSTR path) {
    const CString fileName = FileNameOfPath(path ? path : L"");
    if (fileName.IsEmpty() || CheckPictureName(fileName, fileName.GetLength()) != 0) return {};
    return ExtensionOf(fileName);
}

CString CEMapList::NewPictureFile(const CString& extension) const {
    return MakePictureFileName(::GetTickCount(), std::rand(), extension);
}

BOOL CEMapList::CopyMapPicture(LPCWSTR source, LPCWSTR pictureFile) {
    const CString target = MapPicturePath(pictureFile);
    if (!CreateDirectoryTree(target)) return FALSE;
    // TRUE makes the copy fail when the target exists, so a repeated generated name cannot replace
    // another map's picture.
    return ::CopyFileW(source, target, TRUE);
}

void CEMapList::ShowEMap(EMapNode* map, BOOL fit) {
    if (view_) view_->ShowEMap(map, FALSE, fit);
}

void CEMapList::Log(UINT operation, const CString& name) {
    const CString type = LoadLangString(operation);
    CString detail;
    detail.Format(L"%s %s \"%s\"", type.GetString(), LoadLangString(IDS_EMAP), name.GetString());
    host_->LogOperation(type, detail);
}

BOOL CEMapList::OnMapTreeAdd(EMapNode* parent, LPCWSTR path) {
    // The extension is checked again here: it names the copy, so nothing but a picture
    // extension may reach the "Map" folder's file names.
    const CString extension = PictureExtension(path);
    if (extension.IsEmpty()) return FALSE;
    CString fileName = FileNameOfPath(path);
    // The tail is kept because the extension sits there: of 250 characters ending in .jpg the last
    // 240 stay, and the map's name gets 236.
    if (fileName.GetLength() > kNameTail) fileName = fileName.Right(kNameTail);
    auto map = std::make_unique<EMapNode>();
    map->parentId = parent ? parent->id : 0;
    map->name = MapNameOf(fileName);
    map->pictureFile = NewPictureFile(extension);
    if (!CopyMapPicture(path, map->pictureFile)) {
        AfxMessageBox(LoadLangString(IDS_COPY_FAILED), MB_OK);
        return FALSE;
    }
    // The id is taken only after the copy succeeded, so a failed add uses none; the first map gets
    // 0x40000001.
    map->id = ++lastId_;
    if (tree_) {
        const HTREEITEM parentItem = parent ? parent->treeItem : TVI_ROOT;
        map->treeItem = tree_->InsertItem(map->name, 0, 0, parentItem, TVI_LAST);
        if (parent) tree_->Expand(parent->treeItem, TVE_EXPAND);
        tree_->SelectItem(map->treeItem);
        tree_->SetItemData(map->treeItem, reinterpret_cast<DWORD_PTR>(map.get()));
    }
    // Moving the unique_ptr leaves the record at its address, so the pointer stored in the tree
    // item stays valid.
    EMapNode* added = m_mapList.emplace_back(std::move(map)).get();
    ShowEMap(added, FALSE);
    Log(IDS_LOG_ADD, added->name);
    return TRUE;
}

BOOL CEMapList::OnMapTreeChange(EMapNode* map, LPCWSTR path) {
    if (!map) return FALSE;
    const CString extension = PictureExtension(path);
    if (extension.IsEmpty()) return FALSE;
    const CString pictureFile = NewPictureFile(extension);
    if (!CopyMapPicture(path, pictureFile)) {
        // The map keeps the picture it had.
        AfxMessageBox(LoadLangString(IDS_COPY_FAILED), MB_OK);
        return FALSE;
    }
    const CString oldPicture = map->pictureFile;
    map->pictureFile = pictureFile;
    // The view must load the new picture before the old file is deleted, because the GDI+ bitmap
    // it holds keeps its file open. Fitting is on since the new picture may be smaller than the
    // old one.
    ShowEMap(map, TRUE);
    if (!oldPicture.IsEmpty()) ::DeleteFileW(MapPicturePath(oldPicture));
    Log(IDS_LOG_RELOAD, map->name);
    return TRUE;
}

BOOL CEMapList::OnMapTreeRename(EMapNode* map, LPCWSTR name) {
    if (!map || !name) return FALSE;
    map->name = name;
    ShowEMap(map, TRUE);
    Log(IDS_LOG_RENAME, map->name);
    return TRUE;
}

BOOL CEMapList::OnMapTreeOpen(EMapNode* map) {
    if (!map) return FALSE;
    ShowEMap(map, FALSE);
    return TRUE;
}

BOOL CEMapList::OnMapTreeDelete(EMapNode* map) {
    if (!map) return FALSE;
    DeleteEMap(map, FALSE);
    return TRUE;
}

void CEMapList::DeleteEMap(EMapNode* map, BOOL siblings) {
    if (!map) return;
    // The maps to go in tree order, without recursion: the map (and its siblings after it),
    // then every sub-map; deleted from the last, so sub-maps go before their map.
    std::vector<EMapNode*> doomed{map};
    if (siblings) {
        bool after = false;
        for (const auto& other : m_mapList) {
            if (after && other->parentId == map->parentId) doomed.push_back(other.get());
            after = after || other.get() == map;
        }
    }
    // The vector grows while it is walked, hence the index instead of an iterator. With map 1
    // holding 2 and 3, and 2 holding 4, it becomes 1, 2, 3, 4 and is deleted as 4, 3, 2, 1.
    for (size_t next = 0; next < doomed.size(); ++next)
        for (const auto& other : m_mapList)
            if (other->parentId == doomed[next]->id) doomed.push_back(other.get());
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) DeleteOne(*it);
}

// The order matters: ClearEMap drops the view's pointer and its open bitmap, so the file can be
// deleted, and the name and picture are read before remove_if frees the record. After that `map`
// dangles.
void CEMapList::DeleteOne(EMapNode* map) {
    if (view_ && view_->m_pMap == map) view_->ClearEMap();
    DestroyElements(*map);
    if (tree_ && map->treeItem) tree_->DeleteItem(map->treeItem);
    Log(IDS_LOG_DELETE, map->name);
    if (!map->pictureFile.IsEmpty()) ::DeleteFileW(MapPicturePath(map->pictureFile));
    m_mapList.remove_if([map](const auto& record) { return record.get() == map; });
}

// Unlike DeleteOne, this leaves the picture copies on disk and logs nothing.
void CEMapList::FreeEMaps() {
    if (view_) view_->ClearEMap();
    for (auto& map : m_mapList) DestroyElements(*map);
    m_mapList.clear();
}

void CEMapList::RemoveDeviceFromEMaps(DWORD deviceId) {
    for (auto& map : m_mapList) {
        const auto found = map->elements.find(deviceId);
        if (found == map->elements.end()) continue;
        if (found->second->m_hWnd) found->second->DestroyWindow();
        map->elements.erase(found);
    }
}

}  // namespace liveview
