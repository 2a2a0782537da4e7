/*
 * Tests how the standard Defaults store falls back to the global domain on reads: its own value
 * wins, the global value answers only keys it lacks, and writes, removals and snapshots stay in
 * its own domain. Named suites and the global domain's own store look nowhere else, and the
 * fallback goes with whichever domain is currently standard.
 */
#include <gtest/gtest.h>

#include "platform/defaults.h"
#include "platform/system.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::SessionTest;
using platform::Defaults;

constexpr const char* kStyleKey = "AppleInterfaceStyle";

class GlobalDomainTest : public SessionTest {
  protected:
    GlobalDomainTest() { Defaults::setStandardDomain("com.example.standard"); }
    // setStandardDomain is static, so the domain is set for each test and set again when the
    // fixture is destroyed.
    ~GlobalDomainTest() override { Defaults::setStandardDomain(""); }

    Defaults& global = platform::system::globalDefaults();
    // Asked at every use: the standard store follows the domain the program sets.
    static Defaults& standard() { return Defaults::standard(); }
};

TEST_F(GlobalDomainTest, IsTheSuiteOfTheGlobalDomain) {
    EXPECT_EQ(global.domain(), platform::kGlobalDomain);
    EXPECT_EQ(&global, &Defaults::suite(platform::kGlobalDomain));
}

TEST_F(GlobalDomainTest, TheStandardStoreAnswersForKeysOnlyTheGlobalDomainHas) {
    EXPECT_FALSE(standard().contains(kStyleKey));
    global.set(kStyleKey, "Dark");
    EXPECT_EQ(standard().object(kStyleKey), platform::Value("Dark"));
    EXPECT_EQ(standard().string(kStyleKey), "Dark");
    EXPECT_TRUE(standard().contains(kStyleKey));
    global.remove(kStyleKey);
    // With the global value removed, the standard store has nothing to answer with.
    EXPECT_TRUE(standard().object(kStyleKey).isNull());
}

TEST_F(GlobalDomainTest, TheStandardStoresOwnValueComesFirstAndStaysItsOwn) {
    global.set("AppleLocale", "de_DE");
    standard().set("AppleLocale", "en_GB");
    EXPECT_EQ(standard().string("AppleLocale"), "en_GB");
    EXPECT_EQ(global.string("AppleLocale"), "de_DE");
    standard().remove("AppleLocale");
    EXPECT_EQ(standard().string("AppleLocale"), "de_DE");
    // Writes, snapshots and observers concern the store's own domain only.
    EXPECT_EQ(global.string("AppleLocale"), "de_DE");
    // The standard store holds nothing of its own, so its snapshot is empty although it reads a
    // global value.
    EXPECT_TRUE(standard().snapshot().empty());
}

TEST_F(GlobalDomainTest, NamedSuitesAndTheGlobalDomainItselfLookNowhereElse) {
    global.set(kStyleKey, "Dark");
    EXPECT_TRUE(Defaults::suite("com.example.group").object(kStyleKey).isNull());
    EXPECT_FALSE(Defaults::suite("com.example.group").contains(kStyleKey));
    Defaults::setStandardDomain(platform::kGlobalDomain);
    // Made standard, the global domain reads its own value directly.
    EXPECT_EQ(Defaults::standard().string(kStyleKey), "Dark");
}

TEST_F(GlobalDomainTest, FollowsTheStandardDomainWhenTheProgramSetsIt) {
    global.set(kStyleKey, "Dark");
    Defaults& earlier = standard();
    Defaults::setStandardDomain("com.example.other");
    // earlier is the store of the old domain; once another domain is standard it no longer falls
    // back.
    EXPECT_TRUE(earlier.object(kStyleKey).isNull());
    EXPECT_EQ(Defaults::standard().string(kStyleKey), "Dark");
}

}  // namespace
