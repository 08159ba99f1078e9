// The upload endpoint's answer: only the number 1 as the code, with a text name under data, is a success.
#include <gtest/gtest.h>

#include "res/image/ImageUpDownLoaderAnswer.h"

using hearth::res::ImageUpDownLoaderAnswer;

// Each body goes through both functions, and the two results must agree: refusal is empty exactly
// in the rows where imageName returns a value. An empty image_name still counts as a success, so
// the outcome lies in whether the optional holds a value, not in whether the name has text.
TEST(UploadAnswer, Cases) {
    struct Case {
        const char* body;
        std::optional<std::string> name;
        const char* refusal;
    };
    // The refusal repeats the code as the body spelled it: "1" keeps its quotes and 1.0 its
    // fraction, which tells them apart from the accepted 1.
    const Case cases[] = {
        {R"({"code":1,"data":{"image_name":"a_1.jpg"}})", "a_1.jpg", ""},
        {R"({"data":{"image_name":"x"},"code":1,"extra":[1,2]})", "x", ""},
        {R"({"code":1,"data":{"image_name":""}})", "", ""},
        {R"({"code":"1","data":{"image_name":"x"}})", std::nullopt, "code is \"1\""},
        {R"({"code":1.0,"data":{"image_name":"x"}})", std::nullopt, "code is 1.0"},
        {R"({"code":true,"data":{"image_name":"x"}})", std::nullopt, "code is true"},
        {R"({"code":0,"msg":"refused"})", std::nullopt, "code is 0"},
        {R"({"code":-1,"data":{"image_name":"x"}})", std::nullopt, "code is -1"},
        {R"({"data":{"image_name":"x"}})", std::nullopt, "no code"},
        {R"({"code":1})", std::nullopt, "no data object"},
        {R"({"code":1,"data":"x"})", std::nullopt, "no data object"},
        {R"({"code":1,"data":{}})", std::nullopt, "no image_name"},
        {R"({"code":1,"data":{"image_name":7}})", std::nullopt, "image_name is not text"},
        {R"([1,2])", std::nullopt, "not a JSON object"},
        {"<html>this is not JSON</html>", std::nullopt, "not JSON"},
        {"", std::nullopt, "not JSON"},
        {R"({"code":1,"data":{"image_name":"x"}} trailing)", std::nullopt, "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ImageUpDownLoaderAnswer::imageName(c.body), c.name);
        EXPECT_EQ(ImageUpDownLoaderAnswer::refusal(c.body), c.refusal);
    }
}

// A code of 500 letters must not be copied whole into the message, which stays below 60 characters
// and ends in dots to show the cut.
TEST(UploadAnswer, LongCodesAreShortenedInTheRefusal) {
    const std::string body = R"({"code":")" + std::string(500, 'z') + R"("})";
    const std::string why = ImageUpDownLoaderAnswer::refusal(body);
    EXPECT_LT(why.size(), 60u);
    EXPECT_EQ(why.substr(why.size() - 3), "...");
}

TEST(UploadAnswer, DeepNestingIsRefusedWithoutCrashing) {
    // A parser that recurses once per bracket without a limit would run out of stack at this
    // depth.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(ImageUpDownLoaderAnswer::imageName(deep), std::nullopt);
    // Here the code is a valid 1, so the depth lies inside data, behind the part that already
    // passes.
    const std::string deepData = R"({"code":1,"data":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    EXPECT_EQ(ImageUpDownLoaderAnswer::imageName(deepData), std::nullopt);
}
