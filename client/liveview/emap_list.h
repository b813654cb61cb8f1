// The main window's maps: every map record in the order it was added, the ids, the picture
// copies in the "Map" folder, the map tree's requests and the operation log of each change. The
// main frame owns one and passes it the map tree's messages; the tree and the view are optional
// (the program does not create them yet).
#pragma once

#include <list>
#include <memory>

#include "afxwin.h"
#include "emap_model.h"

namespace liveview {

class CEMapView;
class CMapTree;

class IEMapHost {
public:
    virtual ~IEMapHost() = default;
    // An operation-log record of the logged-in user at the current time.
    virtual void LogOperation(const CString& type, const CString& detail) = 0;
};

class CEMapList {
public:
    explicit CEMapList(IEMapHost* host) : host_(host) {}
    // The view and the tree may be gone by now: only the records and their icons go.
    ~CEMapList() {
        Attach(nullptr, nullptr);
        FreeEMaps();
    }
    CEMapList(const CEMapList&) = delete;
    CEMapList& operator=(const CEMapList&) = delete;

    void Attach(CMapTree* tree, CEMapView* view);

    // The map tree's WM_MAPTREE_* requests; 0 for other messages.
    LRESULT OnMapTreeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnMapTreeAdd(EMapNode* parent, LPCWSTR path);
    BOOL OnMapTreeDelete(EMapNode* map);
    BOOL OnMapTreeChange(EMapNode* map, LPCWSTR path);
    BOOL OnMapTreeRename(EMapNode* map, LPCWSTR name);
    BOOL OnMapTreeOpen(EMapNode* map);

    // Copies the picture into the "Map" folder (made when missing) under the name, never over an
    // existing file.
    BOOL CopyMapPicture(LPCWSTR source, LPCWSTR pictureFile);
    // Deletes the map with all its sub-maps (sub-maps first), with the siblings after it too when
    // `siblings` is set: their icons, items, picture copies and records.
    void DeleteEMap(EMapNode* map, BOOL siblings);
    // Frees every record, destroying the icons' windows first.
    void FreeEMaps();
    // A deleted device's icons leave every map.
    void RemoveDeviceFromEMaps(DWORD deviceId);

    const std::list<std::unique_ptr<EMapNode>>& Maps() const { return m_mapList; }
    bool IsKnown(const EMapNode* map) const;

private:
    // The picture's extension when it is one a map takes; empty otherwise.
    static CString PictureExtension(LPCWSTR path);
    CString NewPictureFile(const CString& extension) const;
    void ShowEMap(EMapNode* map, BOOL fit);
    void Log(UINT operation, const CString& name);
    void DeleteOne(EMapNode* map);

    IEMapHost* host_;
    CMapTree* tree_ = nullptr;
    CEMapView* view_ = nullptr;
    DWORD lastId_ = kMapIdBase;
    std::list<std::unique_ptr<EMapNode>> m_mapList;
};

}  // namespace liveview
