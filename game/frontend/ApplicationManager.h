#pragma once
// The two sound switches as they stand for the whole run of the program.
#include <cstddef>
#include <memory>

#include "engine/core/World.h"

namespace game {

// Holds the music and effects switches (1 on, 0 off) across scene loads. Both are read from the
// world's store the first time either is asked for, and read again after the store merged in
// what another copy of the game wrote (it may have flipped one); a key never stored reads as 0, so a first run
// starts with both switches off. Every change is written to the store at once: waiting for the
// next scene start would lose a switch flipped just before the program closes. Once the world they
// were read from is gone, the next access reads the store of the world asking: a program (or test)
// that runs several games one after the other starts each with its own stored switches.
class ApplicationManager {
public:
    static constexpr const char* kMusicKey = "kayit_music";
    static constexpr const char* kFxKey = "kayit_fx";

    static int Music(eng::World& world);
    static int Fx(eng::World& world);
    static void SetMusic(eng::World& world, int value);
    static void SetFx(eng::World& world, int value);

    // Forgets the loaded values, so the next access reads the store again.
    static void ResetForTests();

private:
    static void Load(eng::World& world);
    static void Adopt(eng::World& world);

    static inline bool loaded_ = false;
    static inline std::weak_ptr<void> loadedFrom_;  // expires with the world the values came from
    static inline int music = 0;
    static inline int fx = 0;
    static inline std::size_t adopted_ = 0;  // the store's AdoptedChanges() when last read
};

}  // namespace game
