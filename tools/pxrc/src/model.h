// What the compiler reads out of the resource scripts, before it is laid out as bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pxrc {

struct ControlDef {
    std::u16string className;
    std::u16string text;
    bool textIsOrdinal = false;  // text names a picture by id (icon and bitmap statics)
    uint16_t ordinal = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::vector<std::u16string> items;
    int line = 0;
};

struct DialogDef {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    bool hasFont = false;
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 1;  // DEFAULT_CHARSET
    std::u16string face;
    std::vector<ControlDef> controls;
};

struct MenuItemDef {
    bool popup = false;
    uint16_t flags = 0;  // MF_GRAYED, MF_CHECKED, ... (MF_POPUP and MF_END are added when laid out)
    uint16_t id = 0;
    std::u16string text;
    std::vector<MenuItemDef> items;  // pop-ups only
};

struct AcceleratorDef {
    uint16_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};

struct ToolbarDef {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> commands;  // 0 for a separator
};

struct VersionDef {
    uint16_t parts[4] = {};
};

// One resource of the table, laid out.
struct CompiledResource {
    uint32_t typeId = 0;   // 0 for a named type
    std::string typeName;  // "PNG"
    uint16_t id = 0;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> LayoutDialog(const DialogDef& dialog);
std::vector<uint8_t> LayoutMenu(const std::vector<MenuItemDef>& items);
std::vector<uint8_t> LayoutStringBlock(const std::map<uint16_t, std::u16string>& strings, uint16_t block);
std::vector<uint8_t> LayoutAccelerators(const std::vector<AcceleratorDef>& entries);
std::vector<uint8_t> LayoutToolbar(const ToolbarDef& toolbar);
std::vector<uint8_t> LayoutVersion(const VersionDef& version);

// The C++ source that registers the resources with the program's table.
std::string EmitSource(std::vector<CompiledResource> resources, const std::vector<std::string>& inputs);

}  // namespace pxrc
