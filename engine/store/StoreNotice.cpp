#include "engine/store/StoreNotice.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/Ui.h"

namespace eng {

void StoreNotice::OnStart() { Show(); }

void StoreNotice::OnFrame() {
    if (world().store().NotKeptChanges() != shownChanges_) Show();
}

void StoreNotice::Show() {
    shownChanges_ = world().store().NotKeptChanges();
    Label* label = GetComponent<Label>();
    if (!label) return;
    const std::string& why = world().store().NotKept();
    const std::string text = why.empty() ? std::string() : prefix + why;
    if (label->text == text) return;
    label->text = text;
    // One line that must fit its box: a long reason (a folder's path) gets smaller letters, down
    // to a size that can still be read. Letters are about 0.6 of their size wide.
    if (const UiRect* rect = GetComponent<UiRect>(); rect && !label->text.empty()) {
        const float fits = rect->size.x / (0.6f * static_cast<float>(label->text.size()));
        label->fontSize = std::max(kSmallestFont, std::min(label->fontSize, fits));
    }
    world().RequestRedraw();
}

}  // namespace eng
