#include "game/frontend/KeyBindings.h"

#include <algorithm>
#include <cctype>

#include "engine/core/World.h"
#include "engine/input/PlayerInputMap.h"
#include "engine/ui/FocusGroup.h"

namespace game {
namespace {

// Tells the two devices apart by name alone, so a pad key must have a name that starts with "Pad".
bool IsPadKey(eng::Key k) { return eng::KeyName(k).starts_with("Pad"); }

// "MoveRight" → "Move right".
std::string Words(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) {
            out += ' ';
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out += c;
    }
    return out;
}

// What a button does, where the map's name says it in a programmer's words. The two rotation
// buttons are one thing to the player: the walk of the ringed cell.
std::string Caption(const std::string& button) {
    if (button == "Rotate" || button == "ToggleRotation") return "Walk the ringed cell";
    return Words(button);
}

std::string Join(const std::vector<std::string>& parts, const char* between) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : between) + p;
    return out;
}

}  // namespace

std::string KeyBindings::RowCaption(const std::vector<std::string>& buttons) {
    std::vector<std::string> words;
    for (const auto& b : buttons) {
        std::string w = Caption(b);
        if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(std::move(w));
    }
    return Join(words, " / ");
}

// Splits the keys by device but keeps their order within each: two keyboard keys and one pad
// button read as "first, second  |  pad button".
std::string KeyBindings::KeysText(const std::vector<eng::Key>& keys) {
    std::vector<std::string> board, pad;
    for (eng::Key k : keys) (IsPadKey(k) ? pad : board).emplace_back(eng::KeyName(k));
    if (board.empty() && pad.empty()) return "(none)";
    if (pad.empty()) return Join(board, ", ");
    if (board.empty()) return Join(pad, ", ");
    return Join(board, ", ") + "  |  " + Join(pad, ", ");
}

eng::FocusGroup* KeyBindings::group() const { return GetComponent<eng::FocusGroup>(); }

void KeyBindings::OnEnable() {
    // The rows outlive a disable, so later enables only refresh their texts.
    if (!built_) BuildRows();
    StopListening();
    Refresh();
}

void KeyBindings::OnDisable() { StopListening(); }

// Rows come from the map itself, so a button added to the map gets its row without a change here.
void KeyBindings::BuildRows() {
    built_ = true;
    eng::World& w = world();
    const auto& buttons = w.input().map().buttons;
    std::vector<std::string> done;
    const eng::SpriteAsset* face = w.assets().Sprite("sprites/button", w.log());
    for (const auto& [name, keys] : buttons) {
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        std::vector<std::string> together{name};
        for (const auto& [other, otherKeys] : buttons)
            if (other != name && !keys.empty() && otherKeys == keys) together.push_back(other);
        done.insert(done.end(), together.begin(), together.end());

        eng::Entity* row = w.CreateEntity("Bind" + name, &entity());
        w.AddComponent<eng::UiRect>(*row);
        w.AddComponent<eng::Image>(*row)->sprite = face;
        auto* binding = w.AddComponent<BindingRow>(*row);
        binding->buttons = together;
        binding->owner = this;
        w.AddComponent<eng::Button>(*row)->onClick.push_back({row, "BindingRow", "Listen"});

        eng::Entity* caption = w.CreateEntity(row->name() + "Name", row);
        w.AddComponent<eng::UiRect>(*caption);
        auto* nameLabel = w.AddComponent<eng::Label>(*caption);
        nameLabel->text = RowCaption(together);
        nameLabel->fontSize = fontSize;
        nameLabel->align = "left";
        nameLabel->bold = true;

        // The "+" at the row's right end; the keys stand left of it.
        eng::Entity* keysBox = w.CreateEntity(row->name() + "Keys", row);
        w.AddComponent<eng::UiRect>(*keysBox);
        auto* keysLabel = w.AddComponent<eng::Label>(*keysBox);
        keysLabel->fontSize = fontSize;
        keysLabel->align = "right";
        binding->keysText = keysLabel;

        eng::Entity* add = w.CreateEntity(row->name() + "Add", row);
        w.AddComponent<eng::UiRect>(*add);
        w.AddComponent<eng::Image>(*add)->sprite = face;
        w.AddComponent<eng::Button>(*add)->onClick.push_back({row, "BindingRow", "ListenToAdd"});
        auto* plus = w.AddComponent<eng::Label>(*add);
        plus->text = "+";
        plus->fontSize = 48;
        plus->bold = true;

        rows_.emplace_back(binding);
    }
    PlaceRows();
    if (eng::FocusGroup* g = group(); g && !rows_.empty() && !g->first) g->first = &rows_.front()->entity();
}

void KeyBindings::PlaceRows() {
    // One column from firstRowY, or as many as the area needs; `top` is the first row's top left.
    eng::Vec2 top{0, firstRowY + rowSpacing / 2};
    float width = rowWidth;
    std::size_t perColumn = rows_.size(), columns = 1;
    if (const eng::Entity* a = area.get()) {
        const auto* rect = a->GetComponent<eng::UiRect>();
        const eng::Vec2 at = a->localPosition().xy(), size = rect ? rect->size : eng::Vec2{};
        placedAt_ = at;
        placedSize_ = size;
        perColumn = std::max<std::size_t>(1, static_cast<std::size_t>(size.y / rowSpacing));
        columns = (rows_.size() + perColumn - 1) / std::max<std::size_t>(1, perColumn);
        width = size.x / static_cast<float>(std::max<std::size_t>(1, columns)) - 40;
        top = {at.x - size.x / 2, at.y + size.y / 2};
    }
    // The "+" is a square button of the row's height right of the row's own, apart from it, so
    // that a thumb meets one or the other. The row's name stands on its upper half, its keys on
    // the lower, each the row's whole width.
    const float addWidth = rowHeight, gap = 12, own = width - addWidth - gap;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        BindingRow* binding = rows_[i].get();
        if (!binding) continue;
        eng::Entity& row = binding->entity();
        const std::size_t column = i / perColumn, place = i % perColumn;
        const float x = (area ? top.x + (width + 40) * (static_cast<float>(column) + 0.5f) : 0) - (addWidth + gap) / 2;
        row.SetLocalPosition({x, top.y - rowSpacing * (static_cast<float>(place) + 0.5f), 0});
        if (auto* r = row.GetComponent<eng::UiRect>()) r->size = {own, rowHeight};
        const auto part = [&](const std::string& suffix, eng::Vec2 at, eng::Vec2 size) {
            eng::Entity* e = nullptr;
            for (eng::Entity* c : row.children())
                if (c->name() == row.name() + suffix) e = c;
            if (!e) return;
            e->SetLocalPosition({at.x, at.y, 0});
            if (auto* r = e->GetComponent<eng::UiRect>()) r->size = size;
        };
        part("Name", {0, rowHeight * 0.22f}, {own - 24, rowHeight / 2});
        part("Keys", {0, -rowHeight * 0.22f}, {own - 24, rowHeight / 2});
        part("Add", {own / 2 + gap + addWidth / 2, 0}, {addWidth, addWidth});
    }
}

void KeyBindings::Listen(BindingRow& row, bool adding) {
    listening_ = &row;
    adding_ = adding;
    listenFrame_ = world().Frame();
    if (eng::FocusGroup* g = group()) g->HoldInput(true);
    Refresh();
}

// Safe to call at any time: with no row waiting it leaves the group's hold alone. The row is
// cleared before Refresh, or it would still show the prompt.
void KeyBindings::StopListening() {
    if (!listening_) return;
    listening_.reset();
    if (eng::FocusGroup* g = group()) g->HoldInput(false);
    Refresh();
}

// Keys pressed in the frame the wait began are the press that began it.
void KeyBindings::OnFrame() {
    // A layout moved or resized the rows' area (the screen turned, say).
    if (const eng::Entity* a = area.get(); a && built_) {
        const auto* rect = a->GetComponent<eng::UiRect>();
        if (a->localPosition().xy() != placedAt_ || (rect && rect->size != placedSize_)) PlaceRows();
    }
    if (!listening_ || world().Frame() <= listenFrame_) return;
    const eng::Input& in = world().input();
    for (int i = 1; i < static_cast<int>(eng::Key::Count); ++i) {
        const auto key = static_cast<eng::Key>(i);
        if (!in.KeyPressed(key)) continue;
        if (key == eng::Key::Escape || key == eng::Key::PadBack) return StopListening();
        return Bind(key);
    }
}

void KeyBindings::Bind(eng::Key key) {
    BindingRow* row = listening_.get();
    if (!row) return;
    eng::InputMap map = world().input().map();
    const bool pad = IsPadKey(key);
    for (auto& [name, keys] : map.buttons) {
        const bool mine = std::find(row->buttons.begin(), row->buttons.end(), name) != row->buttons.end();
        if (!mine) {
            std::erase(keys, key);
            continue;
        }
        if (!adding_) std::erase_if(keys, [pad](eng::Key k) { return IsPadKey(k) == pad; });
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        // Keyboard keys first, then pad buttons, as the shipped map lists them.
        const auto at = pad ? keys.end() : std::find_if(keys.begin(), keys.end(), IsPadKey);
        keys.insert(at, key);
    }
    const eng::InputMap before = world().input().map();
    world().input().SetMap(std::move(map));
    Keep(before);
    StopListening();
}

void KeyBindings::ResetKeys() {
    eng::World& w = world();
    w.input().SetMap(w.input().shippedMap());
    const auto& file = w.input().userMapFile();
    std::error_code ec;
    // A missing file is no failure; the log line is written only when an existing one stays.
    if (!file.empty() && std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec))
        w.log().Write("keys: " + file.string() + " could not be removed: " + ec.message());
    // StopListening refreshes only if a row was waiting, hence the explicit Refresh after it.
    StopListening();
    Refresh();
}

void KeyBindings::Keep(const eng::InputMap& before) {
    eng::World& w = world();
    std::string failure;
    const auto saved = eng::SavePlayerInputMap(w.input().shippedMap(), before, w.input().map(), w.input().userMapFile(), failure);
    if (!saved) {
        w.log().Write("keys: the new keys last only until the game closes: " + failure);
        return;
    }
    // Another copy's keys for the buttons this change left alone play here too from now on.
    if (!(*saved == w.input().map())) w.input().SetMap(*saved);
}

void KeyBindings::Refresh() {
    const auto& buttons = world().input().map().buttons;
    for (auto& ref : rows_) {
        BindingRow* row = ref.get();
        if (!row || !row->keysText) continue;
        std::string text = adding_ ? "a key to add (Esc: keep)" : "press a key (Esc: keep)";
        if (row != listening_.get()) {
            const auto it = buttons.find(row->buttons.front());
            text = KeysText(it == buttons.end() ? std::vector<eng::Key>{} : it->second);
        }
        if (row->keysText->text != text) {
            row->keysText->text = text;
            world().RequestRedraw();
        }
    }
}

}  // namespace game
