// Test base: the library initialised, a terminal fixture on free ports of
// 127.0.0.1 and one slot added for it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Devlinka.h"
#include "terminal.h"
#include "testing/testkit.h"

inline bool startTerminal(devfixture::Terminal& t) {
    for (int i = 0; i < 10; ++i) {
        if (t.start(static_cast<std::uint16_t>(testkit::heldPort()), static_cast<std::uint16_t>(testkit::heldPort())))
            return true;
    }
    return false;
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::usePrivatePicturePorts();
        ASSERT_EQ(Dvk_Init(), 0);
        if (std::getenv("DEVLINKA_LOG_FILE")) Dvk_EnableLog(1);   // for a post-mortem
        ASSERT_TRUE(startTerminal(term));
        h = Dvk_AddCamera("127.0.0.1");
        ASSERT_GE(h, 0);
    }
    void TearDown() override {
        Dvk_SetSynTimePeriod(0);
        std::uint8_t param[128] = {0};
        Dvk_SetSdkParam(param);
        Dvk_UNinit();
        term.stop();
    }
    int connect() { return Dvk_ConnCamera(h, term.port(), 3); }
    devfixture::Terminal term;
    int h = -1;
};
