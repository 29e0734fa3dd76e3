// The editor form's menu bar: one id per menu, submenu and item, and one table that gives each
// its control name, place, caption, shortcut and design state. The form builds every entry of
// the table, so a menu looked up by its id always exists; owners connect their handlers to it.
#pragma once
#include <array>
#include <cstddef>

// Each value is also the index of its row in kMenus, and kCount is both the number of rows and the
// Parent value that stands for the menu bar. A new menu needs its id here and its row at the same
// position in kMenus, or the check below fails the build.
enum class MenuId : int {
  mnuFile, mnuNew, mnuLoad, mnuSave, mnuSaveAs, mnuSaveCopy, mnuExit,
  mnuHistory, mnuUndo, mnuRedo,
  mnuHelpers, mnuShowXGrid, mnuShowYGrid, mnuShowZGrid, mnuBackFaces,
  mnuTools, mnuToolbar, mnuToolOptions, mnuSettings,
  mnuView, mnuView_Single, mnuView_VerticalSplit, mnuView_HorizontalSplit, mnuView_Quad,
  mnuSelect, mnuSelectAll, mnuSelectNothing, mnuSelectVerticeInvert, mnuSelectTriangleMinimum,
  mnuSelectTriangleMaximum,
  mnuModify, mnuTriangles, mnuDelete, mnuFlip,
  mnuAlign, mnuAlignPosToGrid, mnuAlignUV1ToGrid, mnuAlignUV2ToGrid,
  mnuNormals, mnuGenerateFacetedNormals, mnuSmoothNormals,
  mnuTangentSpace, mnuGenerateFacetedTangentSpaceUV1, mnuGenerateFacetedTangentSpaceUV2, mnuSmoothTangentSpace,
  MnuSmoothNormalsAndTangentSpace,
  mnuSetToDefault, mnuRemoveUV1, mnuRemoveUV2, mnuRemoveNormal, mnuRemoveColor, mnuRemoveA, mnuRemoveB,
  mnuValidate, mnuValidateEverything, mnuCleaning, mnuRemoveInvisibleTriangles, mnuRemoveDoubleTriangles,
  mnuRemoveEmptyParts, mnuBones, mnuValidateBones,
  mnuPreview, mnuDetailLevel, mnuDetailLow, mnuDetaiMedium, mnuDetaiHigh, mnuPlay,
  mnuTexture, mnuExportUV1Template, mnuExportUV2Template, mnuBoxTextureProjection,
  kCount
};

// A top menu sits in the menu bar, a submenu and an item in the menu named as their parent.
enum class MenuKind { Top, Sub, Item };

// The table's rows use C++20 designated initializers, which must name fields in the order declared
// here. So a row may give .Shortcut and then .Enabled, but not the reverse. Reordering these
// fields breaks every row that names two of them.
struct MenuEntry {
  MenuId Id;
  const char* Name;
  MenuKind Kind = MenuKind::Item;
  MenuId Parent = MenuId::kCount;  // kCount: the menu bar
  const char16_t* Caption = u"";
  const char* Shortcut = "";
  bool Checkable = false;
  bool Checked = false;  // in the design
  bool Enabled = true;   // in the design
  bool ModelOnly = false;  // top menus shown only while a model is open
};

// The menu bar in order: a menu's submenus and items follow it.
#define VANDREL_MENU(name) .Id = MenuId::name, .Name = #name
// Top menus made with this macro are hidden while no model is open. mnuFile is written out without
// it, so it keeps ModelOnly false and stays visible. Parent keeps kCount, the menu bar.
#define VANDREL_TOP(name, caption) \
  MenuEntry { VANDREL_MENU(name), .Kind = MenuKind::Top, .Caption = caption, .ModelOnly = true }
// A submenu takes no shortcut or check state. Its Parent must name a Top or Sub row placed earlier
// in the table.
#define VANDREL_SUB(name, parent, caption) \
  MenuEntry { VANDREL_MENU(name), .Kind = MenuKind::Sub, .Parent = MenuId::parent, .Caption = caption }
// __VA_OPT__ inserts the comma only when extra designators follow, so VANDREL_ITEM(mnuExit,
// mnuFile, u"Exit") expands with no trailing comma. Extras may only name fields after Caption, in
// declared order: Shortcut, Checkable, Checked, Enabled, ModelOnly.
#define VANDREL_ITEM(name, parent, caption, ...) \
  MenuEntry { VANDREL_MENU(name), .Parent = MenuId::parent, .Caption = caption __VA_OPT__(, ) __VA_ARGS__ }
// The size comes from kCount, so a row too many does not compile. A row too few leaves the last
// element value-initialized with Id mnuFile (0), which the check below rejects at its index. The
// outer braces belong to std::array, the inner to its built-in array.
inline constexpr std::array<MenuEntry, size_t(MenuId::kCount)> kMenus = {{
    MenuEntry{VANDREL_MENU(mnuFile), .Kind = MenuKind::Top, .Caption = u"File"},
    VANDREL_ITEM(mnuNew, mnuFile, u"Create and save new model"),
    VANDREL_ITEM(mnuLoad, mnuFile, u"Load"),
    VANDREL_ITEM(mnuSave, mnuFile, u"Save", .Enabled = false),
    VANDREL_ITEM(mnuSaveAs, mnuFile, u"Save as...", .Enabled = false),
    VANDREL_ITEM(mnuSaveCopy, mnuFile, u"Save as... (Copy)", .Enabled = false),
    VANDREL_ITEM(mnuExit, mnuFile, u"Exit"),
    VANDREL_TOP(mnuHistory, u"History"),
    VANDREL_ITEM(mnuUndo, mnuHistory, u"Undo", .Shortcut = "Ctrl+Z", .Enabled = false),
    VANDREL_ITEM(mnuRedo, mnuHistory, u"Redo", .Shortcut = "Ctrl+R", .Enabled = false),
    VANDREL_TOP(mnuHelpers, u"Helpers"),
    VANDREL_ITEM(mnuShowXGrid, mnuHelpers, u"Show X=0 grid", .Checkable = true),
    VANDREL_ITEM(mnuShowYGrid, mnuHelpers, u"Show Y=0 grid", .Checkable = true, .Checked = true),
    VANDREL_ITEM(mnuShowZGrid, mnuHelpers, u"Show Z=0 grid", .Checkable = true),
    VANDREL_ITEM(mnuBackFaces, mnuHelpers, u"Show red back faces", .Checkable = true),
    VANDREL_TOP(mnuTools, u"Tools"),
    VANDREL_ITEM(mnuToolbar, mnuTools, u"Toolbar", .Checkable = true),
    VANDREL_ITEM(mnuToolOptions, mnuTools, u"Tool options", .Checkable = true),
    VANDREL_ITEM(mnuSettings, mnuTools, u"Settings and actions", .Checkable = true),
    VANDREL_TOP(mnuView, u"Layout"),
    VANDREL_ITEM(mnuView_Single, mnuView, u"Single", .Checkable = true),
    VANDREL_ITEM(mnuView_VerticalSplit, mnuView, u"Vertical split", .Checkable = true),
    VANDREL_ITEM(mnuView_HorizontalSplit, mnuView, u"Horizontal split", .Checkable = true),
    VANDREL_ITEM(mnuView_Quad, mnuView, u"Quad", .Shortcut = "Ctrl+Q", .Checkable = true),
    VANDREL_TOP(mnuSelect, u"Select"),
    VANDREL_ITEM(mnuSelectAll, mnuSelect, u"All", .Shortcut = "Ctrl+A"),
    VANDREL_ITEM(mnuSelectNothing, mnuSelect, u"None", .Shortcut = "Ctrl+N"),
    VANDREL_ITEM(mnuSelectVerticeInvert, mnuSelect, u"Invert", .Shortcut = "Ctrl+I"),
    VANDREL_ITEM(mnuSelectTriangleMinimum, mnuSelect, u"Triangle minimum"),
    VANDREL_ITEM(mnuSelectTriangleMaximum, mnuSelect, u"Triangle maximum"),
    VANDREL_TOP(mnuModify, u"Modify"),
    VANDREL_SUB(mnuTriangles, mnuModify, u"Triangles"),
    VANDREL_ITEM(mnuDelete, mnuTriangles, u"Delete selected triangles"),
    VANDREL_ITEM(mnuFlip, mnuTriangles, u"Flip sides"),
    VANDREL_SUB(mnuAlign, mnuModify, u"Align"),
    VANDREL_ITEM(mnuAlignPosToGrid, mnuAlign, u"Align position to grid", .Shortcut = "Ctrl+G"),
    VANDREL_ITEM(mnuAlignUV1ToGrid, mnuAlign, u"Align UV1 to grid"),
    VANDREL_ITEM(mnuAlignUV2ToGrid, mnuAlign, u"Align UV2 to grid"),
    VANDREL_SUB(mnuNormals, mnuModify, u"Normals"),
    VANDREL_ITEM(mnuGenerateFacetedNormals, mnuNormals, u"Generate faceted normals", .Shortcut = "Ctrl+F"),
    VANDREL_ITEM(mnuSmoothNormals, mnuNormals, u"Smooth existing normals", .Shortcut = "Ctrl+S"),
    VANDREL_SUB(mnuTangentSpace, mnuModify, u"Tangent space"),
    VANDREL_ITEM(mnuGenerateFacetedTangentSpaceUV1, mnuTangentSpace, u"Generate faceted tangent space from UV1",
                 .Shortcut = "Ctrl+T"),
    VANDREL_ITEM(mnuGenerateFacetedTangentSpaceUV2, mnuTangentSpace, u"Generate faceted tangent space from UV2"),
    VANDREL_ITEM(mnuSmoothTangentSpace, mnuTangentSpace, u"Smooth existing tangent space"),
    VANDREL_ITEM(MnuSmoothNormalsAndTangentSpace, mnuModify, u"Smooth normals and tangent space", .Shortcut = "Ctrl+D"),
    VANDREL_SUB(mnuSetToDefault, mnuModify, u"Set to default value to reduce file size"),
    VANDREL_ITEM(mnuRemoveUV1, mnuSetToDefault, u"Remove UV1"),
    VANDREL_ITEM(mnuRemoveUV2, mnuSetToDefault, u"Remove UV2"),
    VANDREL_ITEM(mnuRemoveNormal, mnuSetToDefault, u"Remove normal"),
    VANDREL_ITEM(mnuRemoveColor, mnuSetToDefault, u"Remove color"),
    VANDREL_ITEM(mnuRemoveA, mnuSetToDefault, u"Remove A"),
    VANDREL_ITEM(mnuRemoveB, mnuSetToDefault, u"Remove B"),
    VANDREL_TOP(mnuValidate, u"Validate"),
    VANDREL_ITEM(mnuValidateEverything, mnuValidate, u"Validate everything", .Shortcut = "Ctrl+E"),
    VANDREL_SUB(mnuCleaning, mnuValidate, u"Cleaning"),
    VANDREL_ITEM(mnuRemoveInvisibleTriangles, mnuCleaning, u"Remove invisible triangles"),
    VANDREL_ITEM(mnuRemoveDoubleTriangles, mnuCleaning, u"Remove double triangles"),
    VANDREL_ITEM(mnuRemoveEmptyParts, mnuCleaning, u"Remove empty parts"),
    VANDREL_SUB(mnuBones, mnuValidate, u"Bones"),
    VANDREL_ITEM(mnuValidateBones, mnuBones, u"Validate bones"),
    VANDREL_TOP(mnuPreview, u"Preview"),
    VANDREL_SUB(mnuDetailLevel, mnuPreview, u"Detail level"),
    VANDREL_ITEM(mnuDetailLow, mnuDetailLevel, u"Low", .Shortcut = "Ctrl+L", .Checkable = true),
    VANDREL_ITEM(mnuDetaiMedium, mnuDetailLevel, u"Medium", .Shortcut = "Ctrl+M", .Checkable = true),
    VANDREL_ITEM(mnuDetaiHigh, mnuDetailLevel, u"High", .Shortcut = "Ctrl+H", .Checkable = true, .Checked = true),
    VANDREL_ITEM(mnuPlay, mnuPreview, u"Play shader animations", .Checkable = true),
    VANDREL_TOP(mnuTexture, u"Texture"),
    VANDREL_ITEM(mnuExportUV1Template, mnuTexture, u"Export UV1 template as \"Template_UV1.png\""),
    VANDREL_ITEM(mnuExportUV2Template, mnuTexture, u"Export UV2 template as \"Template_UV2.png\""),
    VANDREL_ITEM(mnuBoxTextureProjection, mnuTexture, u"Cube projection"),
}};
#undef VANDREL_ITEM
#undef VANDREL_SUB
#undef VANDREL_TOP
#undef VANDREL_MENU

// The lambda is called at once and evaluated at compile time, so a misplaced row stops the build
// with the message below instead of failing when the form builds its menus.
static_assert([] {
  for (size_t i = 0; i < kMenus.size(); ++i) {
    const MenuEntry& entry = kMenus[i];
    // Makes the row at index i carry Id i, which is what lets MenuOf index directly. For example,
    // mnuUndo is the ninth enumerator (value 8): it follows mnuFile 0, the six File items 1–6 and
    // mnuHistory 7. It must therefore sit at index 8, and it does.
    if (size_t(entry.Id) != i) return false;
    // A parent comes before its entries and is a menu, not an item.
    if ((entry.Kind == MenuKind::Top) != (entry.Parent == MenuId::kCount)) return false;
    // The parent's index is tested against i before kMenus is indexed with it, so the lookup stays
    // inside the array. Requiring a smaller index also rules out a row being its own parent. For
    // example, mnuDelete names mnuTriangles, an earlier Sub, and passes; naming mnuFlip would
    // fail, both because mnuFlip comes later and because it is an Item.
    if (entry.Kind != MenuKind::Top && (size_t(entry.Parent) >= i || kMenus[size_t(entry.Parent)].Kind == MenuKind::Item))
      return false;
  }
  // Reached only when every row has passed both checks.
  return true;
}(), "kMenus is in the order of MenuId, each entry after its parent menu");

// A constant-time lookup by enum value, correct because of the order check above. kMenus is a
// constexpr namespace-scope array, so the returned reference stays valid for the whole run.
inline const MenuEntry& MenuOf(MenuId id) { return kMenus[size_t(id)]; }
