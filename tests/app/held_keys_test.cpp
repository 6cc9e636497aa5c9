/*
 * Replays short sequences of key events against HeldKeys and checks at each step whether the
 * window gets the event and which window, if any, is handed a release. The helper functions build
 * Step values, each holding an event and its expected result; the loop turns them into KeyEvent
 * values for judge, or into a set of held keys for keyboard_back. HeldKeys remembers what was
 * pressed where, so the order of steps within a case is part of what is tested.
 */
#include "app/held_keys.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

using Window = HeldKeys::Window;

// Top-level windows: the main window, dialogs (a save dialog, the overwrite question over it, a
// message dialog, the next dialog the page opens), and the developer tools (an ordinary window).
constexpr Window kMain = 1, kSave = 2, kQuestion = 3, kMessage = 4, kNext = 5, kTools = 6;
// A code given to back as held becomes a bit position, so it must be below HeldKeys::kKeys; 0 is
// taken there to mean no key.
constexpr unsigned kReturn = 36, kEscape = 9, kSpace = 65, kBackspace = 22;

// One event in order: a press, a repeat, a press delivered again (the page hands back a key it did
// not use) or a release delivered to a window; or the keyboard coming back to the program.
struct Step {
    // Back goes to keyboard_back, the others to judge. Repeat and Again also count as the key
    // being down.
    enum Kind { Press, Repeat, Again, Release, Back } kind;
    unsigned code;
    Window window;
    bool passes;
    // For Back, 0 expects an empty list of releases.
    Window release_to = 0;  // the window handed the key's release
    unsigned held = 0;      // Back: the key still down
};

// release_to keeps its default 0 here and in repeat and again, so those steps also assert that no
// window is handed a release.
Step press(unsigned code, Window w, bool passes) { return {Step::Press, code, w, passes}; }
Step repeat(unsigned code, Window w, bool passes) { return {Step::Repeat, code, w, passes}; }
// passes and release_to are independent: release(kReturn, kSave, false, kMain) keeps the event
// from the dialog and hands the release to the main window, while release(kReturn, kTools, true,
// kMain) expects both windows to get it.
Step release(unsigned code, Window w, bool passes, Window release_to = 0) {
    return {Step::Release, code, w, passes, release_to};
}
Step again(unsigned code, Window w, bool passes) { return {Step::Again, code, w, passes}; }
// The keyboard back with `held` still down: `released` (when not 0) is handed the release of `code`.
Step back(unsigned held, unsigned code = 0, Window released = 0) { return {Step::Back, code, 0, false, released, held}; }

// A fresh press passes in whichever window has the keyboard and ties the key to it. Repeats pass
// only while they stay there: once one has reached another window, they are refused even back in
// the first, until a new press. Codes past the tracked range are the exception and pass.
TEST(HeldKeys, AKeyBelongsToTheWindowItWasPressedIn) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    // In the first case Return goes down in kMain and repeats there; once kSave has the keyboard
    // the repeats are refused, and the release is refused too but handed to kMain, which saw the
    // press. The next press in kSave is then fresh and passes. A key pressed in kSave and released
    // in kNext is handed to nobody. With Return down from kMain and Escape from kSave, back(0,
    // kReturn, kMain) therefore expects one release, and a second back(0) none, as both keys are
    // forgotten by then.
    const Case cases[] = {
        {"Return held on a page button into the save dialog, then pressed afresh",
         {press(kReturn, kMain, true), repeat(kReturn, kMain, true), repeat(kReturn, kSave, false),
          repeat(kReturn, kSave, false), release(kReturn, kSave, false, kMain), press(kReturn, kSave, true),
          release(kReturn, kSave, true)}},
        {"Escape and Space held into a message dialog alike",
         {press(kEscape, kMain, true), press(kSpace, kMain, true), repeat(kEscape, kMessage, false),
          repeat(kSpace, kMessage, false), release(kSpace, kMessage, false, kMain),
          release(kEscape, kMessage, false, kMain),
          press(kEscape, kMessage, true)}},
        {"another key pressed while Return is held works at once",
         {press(kReturn, kMain, true), repeat(kReturn, kSave, false), press(kEscape, kSave, true),
          repeat(kEscape, kSave, true), release(kEscape, kSave, true), repeat(kReturn, kSave, false)}},
        {"a key pressed in the dialog repeats there as always",
         {press(kBackspace, kSave, true), repeat(kBackspace, kSave, true), repeat(kBackspace, kSave, true),
          release(kBackspace, kSave, true)}},
        {"released before the dialog took the keyboard",
         {press(kReturn, kMain, true), release(kReturn, kMain, true), press(kReturn, kSave, true),
          repeat(kReturn, kSave, true)}},
        {"released in another program (never seen), pressed afresh back in the dialog",
         {press(kReturn, kMain, true), repeat(kReturn, kSave, false), press(kReturn, kSave, true),
          repeat(kReturn, kSave, true), release(kReturn, kSave, true)}},
        {"a dialog opened by the pointer: nothing is down",
         {press(kReturn, kSave, true), release(kReturn, kSave, true), press(kEscape, kSave, true)}},
        {"Return afresh answers the first dialog, its repeats reach the next",
         {press(kReturn, kSave, true), repeat(kReturn, kNext, false), release(kReturn, kNext, false),
          press(kReturn, kNext, true)}},
        {"the overwrite question closed by the pointer hands a held Return back to the save dialog",
         {press(kReturn, kSave, true), repeat(kReturn, kQuestion, false), repeat(kReturn, kSave, false),
          release(kReturn, kSave, false), press(kReturn, kSave, true)}},
        {"held into a dialog that then closes: the page has no more repeats, and the release",
         {press(kReturn, kMain, true), repeat(kReturn, kSave, false), repeat(kReturn, kMain, false),
          release(kReturn, kMain, true), press(kReturn, kMain, true), repeat(kReturn, kMain, true)}},
        {"Return afresh answers a dialog and is still down when the page has the keyboard again",
         {press(kReturn, kSave, true), repeat(kReturn, kSave, true), repeat(kReturn, kMain, false),
          repeat(kReturn, kMain, false), release(kReturn, kMain, true)}},
        {"a key that came down in another program answers nothing in the page either",
         {repeat(kReturn, kMain, false), release(kReturn, kMain, true), press(kReturn, kMain, true)}},
        {"a key held on the page repeats there as always",
         {press(kBackspace, kMain, true), repeat(kBackspace, kMain, true), repeat(kBackspace, kMain, true),
          release(kBackspace, kMain, true)}},
        {"a release in a dialog of a key it never had",
         {release(kReturn, kSave, false), press(kReturn, kSave, true)}},
        {"a tap whose release lands in the dialog it opened: the page is handed it, the next press is fresh",
         {press(kReturn, kMain, true), release(kReturn, kMessage, false, kMain), press(kReturn, kMain, true),
          repeat(kReturn, kMain, true)}},
        {"held through two dialogs in a row: the page is handed the release",
         {press(kReturn, kMain, true), repeat(kReturn, kSave, false), repeat(kReturn, kNext, false),
          release(kReturn, kNext, false, kMain)}},
        {"pressed on the page, released in the developer tools",
         {press(kReturn, kMain, true), release(kReturn, kTools, true, kMain)}},
        {"a repeat the page had, handed on after a dialog opened, answers nothing there",
         {press(kReturn, kMain, true), repeat(kReturn, kMain, true), again(kReturn, kSave, false),
          repeat(kReturn, kSave, false), release(kReturn, kSave, false, kMain), press(kReturn, kSave, true)}},
        {"a fresh Escape the page did not use, handed on after a dialog opened, answers nothing there",
         {press(kEscape, kMain, true), again(kEscape, kMessage, false), again(kEscape, kMessage, false),
          repeat(kEscape, kMessage, false), release(kEscape, kMessage, false, kMain)}},
        {"handed back while the window still has the keyboard: as the first time, also after the release",
         {press(kEscape, kMain, true), again(kEscape, kMain, true), release(kEscape, kMain, true),
          again(kEscape, kMain, true), repeat(kBackspace, kMain, false), again(kBackspace, kMain, false),
          press(kBackspace, kSave, true), again(kBackspace, kSave, true)}},
        {"tapped on the page, handed back after the dialog it opened took the keyboard",
         {press(kEscape, kMain, true), release(kEscape, kMain, true), again(kEscape, kMessage, false),
          press(kEscape, kMessage, true)}},
        {"released in another program: forgotten when the keyboard comes back, the page handed the release",
         {press(kReturn, kMain, true), press(kEscape, kSave, true), back(0, kReturn, kMain), back(0),
          press(kEscape, kSave, true), repeat(kEscape, kSave, true), release(kReturn, kSave, false)}},
        {"still held when the keyboard comes back: kept",
         {press(kReturn, kMain, true), back(kReturn), repeat(kReturn, kMain, true), release(kReturn, kMain, true)}},
        {"a code past every keyboard's passes", {press(300, kMain, true), repeat(300, kSave, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no key stays down from the case before.
        HeldKeys keys;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.kind == Step::Back) {
                // The keys that are down when the keyboard returns; one pressed earlier whose bit
                // is clear was let go elsewhere.
                std::bitset<HeldKeys::kKeys> down;
                if (s.held != 0) down.set(s.held);
                const auto releases = keys.keyboard_back(down);
                // Compared as whole lists, so a surplus release fails as well as a missing one.
                std::vector<std::pair<unsigned, Window>> got, want;
                for (const auto& r : releases) got.emplace_back(r.code, r.window);
                if (s.release_to != 0) want.emplace_back(s.code, s.release_to);
                EXPECT_EQ(got, want) << "step " << i;
                continue;
            }
            // In order: code, down, repeat, delivered again, window, and whether that window is a
            // dialog, which holds for 2 to 5 but not for kMain or kTools. again(kEscape, kMessage,
            // false) becomes {9, true, false, true, 4, true}.
            const HeldKeys::KeyEvent event{s.code, s.kind != Step::Release, s.kind == Step::Repeat, s.kind == Step::Again,
                                           s.window, s.window != kMain && s.window != kTools};
            const HeldKeys::Verdict verdict = keys.judge(event);
            // The remaining steps still run after a mismatch, and one wrong verdict can lead to
            // more, so start from the first step reported, counted from 0.
            EXPECT_EQ(verdict.pass, s.passes) << "step " << i;
            EXPECT_EQ(verdict.release_to, s.release_to) << "step " << i;
        }
    }
}

}  // namespace
}  // namespace tovrin
