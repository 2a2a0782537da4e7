/*
 * Checks the helpers that show an alert as a sheet and wait for its answer. The fixture's scripted
 * user expects each alert by message text, checks how it is presented and presses a button by
 * number or title. userSatisfied then confirms that every expectation was met. The waiting calls
 * return only once the sheet is gone from the window, while KQ_beginSheetModalForWindow returns at
 * once and the answer arrives when the main run loop is drained.
 */
#include "app/util/synchronous_sheet.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

namespace ui = platform::ui;
using testing::UtilTest;

class SynchronousSheet : public UtilTest {
  protected:
    static std::shared_ptr<ui::Alert> alertWithThreeButtons() {
        auto alert = std::make_shared<ui::Alert>();
        alert->setMessageText("Replace the file?");
        alert->addButton("Replace");
        alert->addButton("Keep Both");
        alert->addButton("Cancel");
        return alert;
    }
};

TEST_F(SynchronousSheet, ReturnsThePressedButtonsAnswerOnceTheSheetHasEnded) {
    ui::Window window(ui::Rect{0, 0, 400, 300}, "Settings");
    window.makeKeyAndOrderFront();
    for (int button = 1; button <= 3; ++button) {
        SCOPED_TRACE(button);
        user().expectAlert("Replace the file?").shownAs(ui::Presentation::Sheet).press(button);
        const auto alert = alertWithThreeButtons();
        const auto answer = runModalSheetForWindow(alert, window);
        // Buttons map to consecutive answers starting at the first-button value, so button 3 gives
        // that value plus 2.
        EXPECT_EQ(answer, ui::kAlertFirstButtonReturn + button - 1);
        EXPECT_FALSE(alert->isShowing());
        EXPECT_EQ(window.attachedSheet(), nullptr);
        EXPECT_TRUE(testing::userSatisfied(user()));
    }
}

TEST_F(SynchronousSheet, UsesTheMainWindowOrRunsModallyWithoutOne) {
    user().expectAlert("Replace the file?").shownAs(ui::Presentation::Modal).press(2);
    // With no main window the alert runs as a modal dialog, and once a window is key and in front
    // it becomes the main window and gets the sheet.
    EXPECT_EQ(runModalSheet(alertWithThreeButtons()), ui::kAlertSecondButtonReturn);

    ui::Window window(ui::Rect{0, 0, 400, 300}, "Settings");
    window.makeKeyAndOrderFront();
    ASSERT_EQ(ui::Application::shared().mainWindow(), &window);
    user().expectAlert("Replace the file?").shownAs(ui::Presentation::Sheet).press(1);
    EXPECT_EQ(runModalSheet(alertWithThreeButtons()), ui::kAlertFirstButtonReturn);
    EXPECT_TRUE(testing::userSatisfied(user()));
}

TEST_F(SynchronousSheet, StoppingWithASenderAnswersByItsPlaceAmongTheButtons) {
    ui::Window window(ui::Rect{0, 0, 400, 300}, "Settings");
    window.makeKeyAndOrderFront();
    const auto alert = alertWithThreeButtons();
    // Stopping the shown alert from inside with its second button ends the sheet with that answer,
    // and the waiting call returns the same answer.
    user().expectAlert("Replace the file?").then([&](ui::Prompt&) {
        EXPECT_EQ(KQ_stopSynchronousSheet(*alert, *alert->buttons()[1]),
                  ui::kAlertSecondButtonReturn);
    });
    EXPECT_EQ(runModalSheetForWindow(alert, window), ui::kAlertSecondButtonReturn);

    ui::Button stranger;
    // A button that is not one of the alert's buttons gives the abort response.
    EXPECT_EQ(KQ_stopSynchronousSheet(*alert, stranger), ui::kModalResponseAbort);
    EXPECT_TRUE(testing::userSatisfied(user()));
}

TEST_F(SynchronousSheet, BeginningShowsTheSheetWithoutWaiting) {
    ui::Window window(ui::Rect{0, 0, 400, 300}, "Settings");
    const auto alert = alertWithThreeButtons();
    KQ_beginSheetModalForWindow(alert, window);
    EXPECT_TRUE(alert->isShowing());
    EXPECT_EQ(window.attachedSheet(), alert.get());
    user().expectAlert("Replace the file?").press("Keep Both");
    // Draining the main run loop lets the scripted press happen and sets the alert's response.
    platform::RunLoop::main().drain();
    EXPECT_EQ(alert->response(), ui::kAlertSecondButtonReturn);
    EXPECT_TRUE(testing::userSatisfied(user()));
}

}  // namespace
}  // namespace menuvia
