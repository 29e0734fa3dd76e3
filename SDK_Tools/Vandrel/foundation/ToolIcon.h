// The view area's mouse icons, which the tools choose and the views show.
#pragma once

enum ToolIcon { kIconMove, kIconRotate, kIconScale, kIconPan, kIconZoom, kIconCross };
