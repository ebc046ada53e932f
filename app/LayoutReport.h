#pragma once
// What is on screen where, for the page's tests and for bug reports: the field, every element a
// tap can reach now, the words a player reads and the ads, as rectangles of the canvas (units, from its top left corner, y
// down, as the screen counts). Elements under a sheet that covers the screen (a panel's shade,
// a full-screen ad's backdrop) are out of reach and left out; so are shades themselves.
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace app {

// {"canvas": {"width", "height"}, "layout": {"x", "y", "width", "height"} (where the layout's own
//  canvas lies in the grown one), "field": {"x", "y", "width", "height"} or null,
//  "controls": [{"name", "x", "y", "width", "height"}], "ads": [...]}
nlohmann::json LayoutReport(const eng::World& world);

}  // namespace app
