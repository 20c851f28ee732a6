// Runs a solution program from build/bin on one input and returns what it
// printed, flagging a non-zero exit status as a test failure.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "child.h"

inline std::string solutionOutput(const std::string& program, const std::string& input) {
    ChildRun spec;
    spec.input = input;
    ChildResult run = runChild(binPath(program), spec);
    EXPECT_EQ(run.exitCode, 0) << program << " on input:\n" << input;
    return run.out;
}
