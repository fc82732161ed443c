/*
 * Pins how a contact's address becomes a map link and which links may be opened. BuildMapUrl cuts
 * the city line at blanks into city, state and zip and puts the encoded words into a template;
 * MapTemplate picks that template, and OpenWebLink hands an address to the host's shell or shows a
 * message. The scripted host records both outcomes.
 */
#include "clients/forms/MContactLinks.h"

#include <gtest/gtest.h>

#include "host/Scripted.h"

namespace tavo {
namespace {

using namespace MContactLinks;

TEST(ContactLinks, MapUrlsTakeEncodedAddressWords) {
    const std::string t = "https://maps.test/?s=[street]&c=[city]&st=[state]&z=[zip]&n=[country]";
    struct Case {
        std::string street, cityLine, country, url;
    };
    // One comma at the end of the city word is dropped: "Springfield," gives Springfield, while
    // "Town,," keeps its first comma, encoded as %2C.
    const Case cases[] = {
        {"1 Main St", "Springfield, IL 62701", "USA",
         "https://maps.test/?s=1%20Main%20St&c=Springfield&st=IL&z=62701&n=USA"},
        // Without a third word the zip placeholder stays.
        {"A&B Road", "Salt Lake", "", "https://maps.test/?s=A%26B%20Road&c=Salt&st=Lake&z=[zip]&n="},
        // A value cannot add parameters or placeholders of its own.
        {"x&evil=1", "Town,, [country] 1", "a#b",
         "https://maps.test/?s=x%26evil%3D1&c=Town%2C&st=%5Bcountry%5D&z=1&n=a%23b"},
        // Two blanks give an empty word.
        {"", "Ely  CB7", "", "https://maps.test/?s=&c=Ely&st=&z=CB7&n="},
    };
    for (const Case& c : cases) {
        std::string url;
        ASSERT_TRUE(BuildMapUrl(t, c.street, c.cityLine, c.country, url)) << c.cityLine;
        EXPECT_EQ(url, c.url);
    }
    // With fewer than two words in the city line no link is made, and the caller's url must stay
    // as it was.
    for (const std::string line : {"", "Springfield"}) {
        std::string url = "kept";
        EXPECT_FALSE(BuildMapUrl(t, "1 Main", line, "", url));
        EXPECT_EQ(url, "kept");
    }
}

TEST(ContactLinks, OnlyWebTemplatesAndLinksAreUsed) {
    EXPECT_EQ(MapTemplate(""), BuiltInMapTemplate);
    EXPECT_EQ(MapTemplate("file:///etc/passwd?[street]"), BuiltInMapTemplate);
    EXPECT_EQ(MapTemplate("javascript:alert([city])"), BuiltInMapTemplate);
    EXPECT_EQ(MapTemplate("http://maps.test/[city]"), "http://maps.test/[city]");
    EXPECT_EQ(std::string(BuiltInMapTemplate).rfind("https://", 0), 0u);

    EXPECT_FALSE(HasWebPage("   "));
    EXPECT_FALSE(HasWebPage("HTTP://"));
    EXPECT_TRUE(HasWebPage("http://x.test"));

    host::ScopedScriptedHost host;
    EXPECT_TRUE(OpenWebLink("https://x.test/a%20b"));
    EXPECT_FALSE(OpenWebLink("file:///etc/passwd"));
    EXPECT_FALSE(OpenWebLink("www.x.test"));
    EXPECT_EQ(host.shell->opened, std::vector<std::string>{"https://x.test/a%20b"});
    // Two of the three calls were refused, with one message for each.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Only web addresses beginning with http:// or https:// can be opened; "
              "'file:///etc/passwd' was not opened.");
}

}  // namespace
}  // namespace tavo
