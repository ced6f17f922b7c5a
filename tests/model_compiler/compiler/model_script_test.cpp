// The model script's built-ins: what each records, and the exact console text of every wrong call.
#include "model_compiler/model_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "jas/bindings.h"
#include "jas/framework.h"

namespace {

// Runs the script text in a framework with the three built-ins, from a reset state; returns the console.
std::string RunScript(const std::string& text) {
  // The built-ins record into state that outlives the framework, so it is cleared here. Otherwise
  // animations and frame names from an earlier run would show up in the next one's checks.
  ResetModelScriptState();
  CJasFramework framework;
  AddModelScriptBuiltins(framework);
  CJasBindings none;
  std::istringstream in(text);
  ::testing::internal::CaptureStdout();
  framework.Run(in, none, "");
  // Ends the capture begun above. The two calls must stay paired, because googletest allows only
  // one stdout capture at a time.
  return ::testing::internal::GetCapturedStdout();
}

std::string Error(const std::string& message) { return "\nJAS Parsing Error: " + message + "\n"; }

TEST(ModelScript, AddAnimRecordsFramesOnceAndDurationsInOrder) {
  // Frame names are numbered by first use across the whole script: a is 0, b is 1, c is 2. The
  // repeated a reuses 0, and the second animation, listing c then b, gets 2, 1. The names walk and
  // Walk differ only in case and count as two animations.
  EXPECT_EQ(RunScript("add_anim( \"walk\", \"a\", 0.5, \"b\", 0.25, \"a\", -1 );\n"
                "add_anim( \"Walk\", \"c\", 0, \"b\", 2 );"),
            "");
  const CModelScriptState& s = ModelScriptState();
  EXPECT_EQ(s.frameNames, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(s.animations.size(), 2u);
  EXPECT_EQ(s.animations[0].name, "walk");
  EXPECT_EQ(s.animations[0].frameIndices, (std::vector<std::uint32_t>{0, 1, 0}));
  EXPECT_EQ(s.animations[0].frameDurations, (std::vector<float>{0.5f, 0.25f, -1.0f}));
  // Negative durations are added like the rest: 0.5 + 0.25 - 1 = -0.25. These values are exact in
  // binary, so plain equality holds.
  EXPECT_EQ(s.animations[0].totalDuration, -0.25f);
  EXPECT_EQ(s.animations[1].frameIndices, (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(s.animations[1].totalDuration, 2.0f);
  // Durations are singles, and the total adds them in single precision.
  RunScript("add_anim( \"x\", \"a\", 0.1, \"a\", 0.2 );");
  EXPECT_EQ(ModelScriptState().animations[0].totalDuration, 0.1f + 0.2f);
  // This script calls neither normal_type nor cast_shadow, so these are the values a reset leaves.
  EXPECT_EQ(ModelScriptState().normalType, kNormalsSuperSmooth);
  EXPECT_TRUE(ModelScriptState().castShadow);
}

TEST(ModelScript, WrongCallsPrintTheirMessageAndTheScriptGoesOn) {
  struct Case {
    const char* call;
    std::string message;
    // Arguments are taken in order, so frames named before the bad one stay recorded although the
    // animation is dropped. In the Arg 5 case, b is recorded before its duration is rejected,
    // which leaves a and b.
    std::vector<std::string> frames;  // the frame names left afterwards
  } cases[] = {
      {"add_anim( \"w\", \"a\" )", "JAS add_anim: Incorrect Number Of Frame/Time Pairs.", {}},
      {"add_anim( \"w\" )", "JAS add_anim: Incorrect Number Of Frame/Time Pairs.", {}},
      {"add_anim( \"w\", \"a\", 1, \"b\" )", "JAS add_anim: Incorrect Number Of Frame/Time Pairs.", {}},
      {"add_anim( 3, \"a\", 1 )", "JAS add_anim: Arg 1 Not A Valid Animation Name.", {}},
      {"add_anim( \"w\", \"a\", 1, 7, 1 )", "JAS add_anim: Arg 4 Not A Valid Frame Name.", {"a"}},
      {"add_anim( \"w\", \"a\", 1, \"b\", \"x\" )", "JAS add_anim: Arg 5 Not A Valid Frame Duration.", {"a", "b"}},
      {"add_anim( \"idle\", \"a\", 1 )", "JAS add_anim: Animation Called idle Already Specified.", {"z"}},
      {"normal_type()", "JAS normal_type: Incorrect Number Of Args. normal_type Requires Exactly One Argument.", {"z"}},
      {"normal_type( \"flat\", \"shade\" )",
       "JAS normal_type: Incorrect Number Of Args. normal_type Requires Exactly One Argument.", {"z"}},
      {"normal_type( 2 )", "JAS normal_type: Arg 1 Must Be \"default\", \"flat shade\", \"auto smooth\", or \"super smooth\".", {"z"}},
      {"normal_type( \"flat  shade\" )",
       "JAS normal_type: Arg 1 Must Be \"default\", \"flat shade\", \"auto smooth\", or \"super smooth\".", {"z"}},
      {"cast_shadow( 1, 2 )", "JAS cast_shadow: Too Many Arguments.", {"z"}},
      {"cast_shadow( \"1\" )", "JAS cast_shadow: Arg 1 Must Be A Number.", {"z"}},
  };
  for (const Case& c : cases) {
    // An expected list of just z also marks the cases that first run a valid idle animation. It
    // provides the duplicate name for one case, and shows in the others that a rejected call
    // leaves earlier records alone.
    const bool needsIdle = c.frames == std::vector<std::string>{"z"};
    const std::string before = needsIdle ? "add_anim( \"idle\", \"z\", 1 );\n" : "";
    // Both trailing statements set something other than the reset values, so the checks below can
    // tell that they ran.
    EXPECT_EQ(RunScript(before + c.call + ";\ncast_shadow( 0 );\nnormal_type( \"auto smooth\" );"), Error(c.message)) << c.call;
    const CModelScriptState& s = ModelScriptState();
    EXPECT_EQ(s.frameNames, c.frames) << c.call;
    EXPECT_EQ(s.animations.size(), needsIdle ? 1u : 0u) << c.call;
    // The statements after the wrong call still ran.
    EXPECT_FALSE(s.castShadow) << c.call;
    EXPECT_EQ(s.normalType, kNormalsAutoSmooth) << c.call;
  }
}

TEST(ModelScript, NormalTypesInAnyCaseAndTheLastCallWins) {
  const std::pair<const char*, int> cases[] = {{"Default", kNormalsDefault},
                                               {"FLAT SHADE", kNormalsFlatShade},
                                               {"auto Smooth", kNormalsAutoSmooth},
                                               {"super smooth", kNormalsSuperSmooth}};
  for (const auto& [name, type] : cases) {
    // Starting from default makes the second call responsible for the result, except in the
    // Default case, where both set the same type.
    EXPECT_EQ(RunScript(std::string("normal_type( \"default\" ); normal_type( \"") + name + "\" );"), "") << name;
    EXPECT_EQ(ModelScriptState().normalType, type) << name;
  }
  // An unknown name leaves the earlier choice in place. Flat shade is not the reset value, so it
  // can only come from the first call.
  RunScript("normal_type( \"flat shade\" ); normal_type( \"bumpy\" );");
  EXPECT_EQ(ModelScriptState().normalType, kNormalsFlatShade);
}

}  // namespace
