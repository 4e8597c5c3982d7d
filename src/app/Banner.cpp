#include "app/Banner.h"

#include <string>

namespace surati {

void dressBanner(platform::Node banner) {
    banner.addImage({{}, platform::Color{0.96f, 0.96f, 0.92f, 1.f}, 1.f});
    // On down to a taller screen's bottom edge, as the success sheet is.
    banner.image()->reachesBottom = true;
    const platform::Vec2 size = banner.size();
    platform::Node label = banner.scene()->create("Text", banner);
    label.setSize({size.x - 40.f, size.y - 30.f});
    platform::TextElement t;
    t.text = "რეკლამა";
    t.maxSize = 56.f;
    t.color = platform::Color{0.3f, 0.3f, 0.3f, 1.f};
    label.addText(t);
}

}  // namespace surati
