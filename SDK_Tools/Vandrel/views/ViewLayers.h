// A view's content is drawn in layers, each over the ones before: every kind of view (3D, flat,
// UV) keeps its layers in a table that runs in order over one ViewPass, and the layers that
// several kinds draw alike (the flat camera, the wireframe, the collision shapes, the shape
// preview, the axis arrows, the tool's feedback) are one function each, in ViewLayers.cpp.
#pragma once
#include <array>
#include <span>

#include "SDK_Tools/Vandrel/views/ModelViews.h"

enum class ViewKind { k3D, kFlat, kUV };

// One view being drawn: what its layers share, worked out before the first of them.
struct ViewPass {
  ViewKind kind;
  int view;
  ViewInfo& v;
  int surface;
  int camera;
  // The flat and UV views: the edges of the visible rectangle in model or UV units (left and
  // right along the view's horizontal, top and bottom along its vertical) and its extent.
  float left = 0, right = 0, top = 0, bottom = 0;
  Vector2 span{};
  // The orthogonal camera of a flat or UV view: what it looks at, along which direction, and
  // the view's axes in the model (across to the right, up).
  Vector3 target{}, forward{}, across{}, up{};
  // The wireframe's two passes: the parts, then their selection.
  std::array<int, 2> wireShaders{};
  // Set by a layer that finds the view cannot be drawn: the layers after it are left out.
  bool done = false;
};

// A layer, and the display option it waits for (none: always drawn).
struct ViewLayer {
  bool (ModelViews::*when)(const ViewPass&);
  void (ModelViews::*draw)(ViewPass&);
};

// An axis arrow's label: its text, its colour and where the text stands in the view.
struct AxisLabel {
  WString name;
  Vector4 colour;
  Vector2 at;
};

// Draws the layers in order, each whose option is on, until one finds the view cannot be drawn.
void RunLayers(ModelViews& views, ViewPass& pass, std::span<const ViewLayer> layers);
