#include "app/front/Notice.h"

#include "app/Theme.h"

namespace surati::front {

Notice::Notice() {
    // Below the top bar and the menu's sound button, which stay in sight.
    plate_ = scene_.create("Notice", scene_.root());
    plate_.setLocalPosition({0.f, 680.f});
    plate_.setSize({1000.f, 130.f});
    plate_.addImage({"ui/panel", theme::kNotice, theme::kNoticeAlpha});
    line_ = scene_.create("Text", plate_);
    line_.setSize({940.f, 110.f});
    platform::TextElement t;
    t.maxSize = 40.f;
    t.color = theme::kText;
    line_.addText(t);
    plate_.hide();
}

bool Notice::show(std::string_view text) {
    if (plate_.shown()) return false;
    line_.setText(text);
    plate_.show();
    return true;
}

}  // namespace surati::front
