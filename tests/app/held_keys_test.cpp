#include "app/held_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrin {
namespace {

using Window = HeldKeys::Window;

// Top-level windows: the main window, and dialogs (a save dialog, the overwrite question over it,
// a message dialog, the next dialog the page opens).
constexpr Window kMain = 1, kSave = 2, kQuestion = 3, kMessage = 4, kNext = 5;
constexpr unsigned kReturn = 36, kEscape = 9, kSpace = 65, kBackspace = 22;

struct Step {
    enum Kind { Press, Repeat, Release } kind;
    unsigned code;
    Window window;
    bool passes;
};

Step press(unsigned code, Window w, bool passes) { return {Step::Press, code, w, passes}; }
Step repeat(unsigned code, Window w, bool passes) { return {Step::Repeat, code, w, passes}; }
Step release(unsigned code, Window w, bool passes) { return {Step::Release, code, w, passes}; }

TEST(HeldKeys, AHeldKeyRepeatsOnlyInTheWindowItWasPressedIn) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Return held on a page button into the save dialog, then pressed afresh",
         {press(kReturn, kMain, true), repeat(kReturn, kMain, true), repeat(kReturn, kSave, false),
          repeat(kReturn, kSave, false), release(kReturn, kSave, false), press(kReturn, kSave, true),
          release(kReturn, kSave, true)}},
        {"Escape and Space held into a message dialog alike",
         {press(kEscape, kMain, true), press(kSpace, kMain, true), repeat(kEscape, kMessage, false),
          repeat(kSpace, kMessage, false), release(kSpace, kMessage, false), release(kEscape, kMessage, false),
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
        {"a code past every keyboard's passes", {press(300, kMain, true), repeat(300, kSave, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldKeys keys;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const HeldKeys::KeyEvent event{s.code, s.kind != Step::Release, s.kind == Step::Repeat, s.window,
                                           s.window != kMain};
            EXPECT_EQ(keys.pass(event), s.passes) << "step " << i;
        }
    }
}

}  // namespace
}  // namespace tovrin
