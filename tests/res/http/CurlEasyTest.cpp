// Reading status lines as the transport's header handler sees them.
#include <gtest/gtest.h>

#include "res/http/CurlEasy.h"

using namespace hearth;

TEST(HttpStatusLine, ReadsCodeAndReasonAndRefusesOtherLines) {
    struct Case {
        const char* line;
        bool ok;
        long code;
        const char* reason;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n", true, 200, "OK"},
        {"HTTP/1.1 500 Internal Server Error\r\n", true, 500, "Internal Server Error"},
        {"HTTP/1.0 404\r\n", true, 404, ""},
        {"HTTP/2 304 \r\n", true, 304, ""},
        {"HTTP/1.1 418 I'm a teapot", true, 418, "I'm a teapot"},
        {"HTTP/1.1 200  two  spaces \r\n", true, 200, "two  spaces"},
        {"Content-Type: text/plain\r\n", false, 0, ""},
        {"HTTP/1.1 20 OK\r\n", false, 0, ""},
        {"HTTP/1.1 2000 OK\r\n", false, 0, ""},
        {"HTTP/1.1 099 Low\r\n", false, 0, ""},
        {"HTTP/ 200 OK\r\n", false, 0, ""},
        {"HTTP/1. 200 OK\r\n", false, 0, ""},
        {"HTTP/1.1200 OK\r\n", false, 0, ""},
        {"HTTP/1.1 2x0 OK\r\n", false, 0, ""},
        {"\r\n", false, 0, ""},
    };
    for (const Case& c : cases) {
        long code = 0;
        std::string reason;
        EXPECT_EQ(res::CurlEasy::parseStatusLine(c.line, code, reason), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.line;
            EXPECT_EQ(reason, c.reason) << c.line;
        }
    }
}
