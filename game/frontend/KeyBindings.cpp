#include "game/frontend/KeyBindings.h"

#include <algorithm>
#include <cctype>

#include "engine/core/World.h"
#include "engine/input/PlayerInputMap.h"
#include "engine/ui/FocusGroup.h"

namespace game {
namespace {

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
    float y = firstRowY;
    for (const auto& [name, keys] : buttons) {
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        std::vector<std::string> together{name};
        for (const auto& [other, otherKeys] : buttons)
            if (other != name && !keys.empty() && otherKeys == keys) together.push_back(other);
        done.insert(done.end(), together.begin(), together.end());

        eng::Entity* row = w.CreateEntity("Bind" + name, &entity());
        row->SetLocalPosition({0, y, 0});
        w.AddComponent<eng::UiRect>(*row)->size = {rowWidth, rowHeight};
        w.AddComponent<eng::Image>(*row)->sprite = face;
        auto* binding = w.AddComponent<BindingRow>(*row);
        binding->buttons = together;
        binding->owner = this;
        w.AddComponent<eng::Button>(*row)->onClick.push_back({row, "BindingRow", "Listen"});

        eng::Entity* caption = w.CreateEntity(row->name() + "Name", row);
        caption->SetLocalPosition({-rowWidth / 4 + 10, 0, 0});
        w.AddComponent<eng::UiRect>(*caption)->size = {rowWidth / 2 - 40, rowHeight};
        auto* nameLabel = w.AddComponent<eng::Label>(*caption);
        nameLabel->text = RowCaption(together);
        nameLabel->fontSize = 32;
        nameLabel->align = "left";
        nameLabel->bold = true;

        // The "+" at the row's right end; the keys stand left of it.
        const float addWidth = rowHeight - 12;
        eng::Entity* keysBox = w.CreateEntity(row->name() + "Keys", row);
        keysBox->SetLocalPosition({rowWidth / 4 - 20 - addWidth / 2, 0, 0});
        w.AddComponent<eng::UiRect>(*keysBox)->size = {rowWidth / 2 - 40 - addWidth, rowHeight};
        auto* keysLabel = w.AddComponent<eng::Label>(*keysBox);
        keysLabel->fontSize = 30;
        keysLabel->align = "right";
        binding->keysText = keysLabel;

        eng::Entity* add = w.CreateEntity(row->name() + "Add", row);
        add->SetLocalPosition({rowWidth / 2 - 6 - addWidth / 2, 0, 0});
        w.AddComponent<eng::UiRect>(*add)->size = {addWidth, addWidth};
        w.AddComponent<eng::Image>(*add)->sprite = face;
        w.AddComponent<eng::Button>(*add)->onClick.push_back({row, "BindingRow", "ListenToAdd"});
        auto* plus = w.AddComponent<eng::Label>(*add);
        plus->text = "+";
        plus->fontSize = 48;
        plus->bold = true;

        rows_.emplace_back(binding);
        y -= rowSpacing;
    }
    if (eng::FocusGroup* g = group(); g && !rows_.empty() && !g->first) g->first = &rows_.front()->entity();
}

void KeyBindings::Listen(BindingRow& row, bool adding) {
    listening_ = &row;
    adding_ = adding;
    listenFrame_ = world().Frame();
    if (eng::FocusGroup* g = group()) g->HoldInput(true);
    Refresh();
}

void KeyBindings::StopListening() {
    if (!listening_) return;
    listening_.reset();
    if (eng::FocusGroup* g = group()) g->HoldInput(false);
    Refresh();
}

// Keys pressed in the frame the wait began are the press that began it.
void KeyBindings::OnFrame() {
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
    if (!file.empty() && std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec))
        w.log().Write("keys: " + file.string() + " could not be removed: " + ec.message());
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
