/*
 * Covers the session state codec and the state file behind it. Events and whole states must
 * survive encoding, serialising as a property list and decoding, including names that are not
 * valid UTF-8, in both binary and XML form. Wrongly typed values decode to a fresh session. The
 * fixture's state.plist is read again on every access, so a write by another party, damage, or an
 * edit that keeps the file size is all noticed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sim/desktop/session_state.h"
#include "platform/sim/desktop/state_store.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;

// Sets a non-default value in many fields, including flags, integer fields, gesture data, touches
// and source pid, so a round trip that drops any of them fails.
Event sampleEvent() {
    Event event = Event::key(keycode::V, true, modifier::Command | modifier::Option);
    event.location = {12.5, 40};
    event.buttonNumber = 2;
    event.timestamp = 123.25;
    event.setIntegerField(event_field::TargetWindowNumber, 77);
    event.gestureKind = EventType::Pressure;
    event.subtype = -3;
    event.touches = {{"finger-1", TouchPhase::Ended, {0.25, 0.75}}};
    event.sourcePid = 4242;
    return event;
}

TEST(SessionStateCodec, EventsKeepEveryField) {
    const Event event = sampleEvent();
    EXPECT_EQ(sim::decodeEvent(sim::encodeEvent(event)), event);
}

TEST(SessionStateCodec, StateSurvivesItsStoredForm) {
    auto state = sim::makeInitialState();
    state.screens.push_back({Rect{1920, 0, 1280, 800}, 30});
    state.windows.push_back({99, std::nullopt, 7, "Other", std::nullopt, std::nullopt, true, ""});
    state.accessibility["com.example.app"] = true;
    state.alertVolumeReadFailure = -50;
    state.loginItems = {"/Applications/A.app"};
    state.finder.windows.push_back({5, "/tmp/x", {"a", "b"}, {{"a", Rect{1, 2, 3, 4}}}});
    state.finder.keyDelaysMs["9/1048576"] = 40;
    state.finder.pending.push_back({1.5, sampleEvent()});
    state.opened.push_back({"/tmp/a.txt", "TextEdit", "com.example.textedit"});
    state.shared.push_back({"AirDrop", {"file:///tmp/a.txt"}});

    // The result is compared through encodeState again, so every field the codec carries must come
    // back equal after the binary property list trip.
    const auto again =
        sim::decodeState(parsePropertyList(serializePropertyList(sim::encodeState(state),
                                                                 PropertyListFormat::Binary))
                             .value());
    EXPECT_EQ(sim::encodeState(again), sim::encodeState(state));
}

// A Linux name may hold any byte but "/" and NUL; the stand-ins must carry it as it is, or a
// selection would name another item than the one the person selected.
TEST(SessionStateCodec, NamesThatAreNotUtf8SurviveByteForByte) {
    // These bytes are not valid UTF-8 but are legal in a Linux file name.
    const std::string odd = "bad \xff\xfe name";
    const std::string folder = "/tmp/\xc3(folder";
    auto state = sim::makeInitialState();
    state.finder.windows.push_back({5, folder, {odd, "plain"}, {}});
    state.finder.desktopFolder = folder + "/Desktop";
    state.finder.desktopSelection = {odd};
    state.opened.push_back({folder + "/" + odd, "TextEdit", "com.example.textedit"});
    state.shared.push_back({"AirDrop", {folder + "/" + odd}});

    // Both property list formats must keep the bytes unchanged.
    for (const auto format : {PropertyListFormat::Binary, PropertyListFormat::Xml}) {
        const auto again = sim::decodeState(
            parsePropertyList(serializePropertyList(sim::encodeState(state), format)).value());
        ASSERT_EQ(again.finder.windows.size(), state.finder.windows.size());
        EXPECT_EQ(again.finder.windows.back().folder, folder);
        EXPECT_EQ(again.finder.windows.back().selection, (std::vector<std::string>{odd, "plain"}));
        EXPECT_EQ(again.finder.desktopFolder, folder + "/Desktop");
        EXPECT_EQ(again.finder.desktopSelection, std::vector<std::string>{odd});
        ASSERT_FALSE(again.opened.empty());
        EXPECT_EQ(again.opened.back().item, folder + "/" + odd);
        ASSERT_FALSE(again.shared.empty());
        EXPECT_EQ(again.shared.back().items, std::vector<std::string>{folder + "/" + odd});
    }
}

// Each damaged key holds the wrong type. Decoding falls back to fresh-session values: one screen,
// Finder running and a non-empty window list.
TEST(SessionStateCodec, WrongTypesFallBackToAFreshSession) {
    Value damaged;
    damaged.set("screens", "not a list");
    damaged.set("windows", 17);
    damaged.set("finder", "nothing");
    const auto state = sim::decodeState(damaged);
    ASSERT_EQ(state.screens.size(), 1u);
    EXPECT_TRUE(state.finder.running);
    EXPECT_FALSE(state.windows.empty());
}

class SessionStateFile : public DesktopTest {};

TEST_F(SessionStateFile, ADamagedFileStartsAFreshSessionAndSaysSo) {
    desktop::setCursorPosition({5, 6});
    { std::ofstream(desktop::stateFolder() / "state.plist", std::ios::trunc) << "garbage"; }
    log::Capture capture;
    // The next read falls back to a fresh session, whose cursor is (960, 540), not the (5, 6) set
    // before.
    EXPECT_EQ(cursorPosition(), (Point{960, 540}));
    // One line says it all: which file, that it is damaged, and why it could not be read.
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The line must name the file's path, then " is damaged (" with the reason.
    EXPECT_NE(lines[0].find((desktop::stateFolder() / "state.plist").string() + " is damaged ("),
              std::string::npos)
        << lines[0];
}

TEST_F(SessionStateFile, ChangesAreSharedThroughTheFile) {
    // Setting the cursor writes straight through to state.plist, where decoding finds the new
    // value.
    desktop::setCursorPosition({5, 6});
    const auto stored = readPropertyListFile(desktop::stateFolder() / "state.plist");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(sim::decodeState(*stored).cursor, (Point{5, 6}));
}

// The file is read on every transaction; only its decoded form is reused, and only while the
// bytes are the same. Another writer's change of one coordinate keeps the file's size.
TEST_F(SessionStateFile, AnotherWritersChangeOfTheSameSizeIsSeen) {
    desktop::setCursorPosition({5, 6});
    ASSERT_EQ(cursorPosition(), (Point{5, 6}));
    const auto file = desktop::stateFolder() / "state.plist";
    auto state = sim::decodeState(readPropertyListFile(file).value());
    state.cursor = {7, 8};
    const auto sizeBefore = std::filesystem::file_size(file);
    ASSERT_TRUE(writePropertyListFile(file, sim::encodeState(state), PropertyListFormat::Xml));
    ASSERT_EQ(std::filesystem::file_size(file), sizeBefore);
    EXPECT_EQ(cursorPosition(), (Point{7, 8}));
}

TEST_F(SessionStateFile, AGarbledFileAfterAWriteIsStillNoticed) {
    desktop::setCursorPosition({5, 6});
    ASSERT_EQ(cursorPosition(), (Point{5, 6}));
    const auto file = desktop::stateFolder() / "state.plist";
    // Fills the file with zero bytes of its own length, so its size stays the same while its
    // content is unreadable.
    auto bytes = std::string(std::filesystem::file_size(file), '\0');
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
    log::Capture capture;
    // The damage is still noticed: the read logs it and returns the fresh-session cursor.
    EXPECT_EQ(cursorPosition(), (Point{960, 540}));
    EXPECT_TRUE(capture.contains("damaged"));
}

}  // namespace
