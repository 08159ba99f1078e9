/*
 * Checks tables read from text assets, from loading and caching through row lookup to typed reads
 * and the script bindings. The fixture replaces the global read hook with a map, so a test must
 * fill in its asset before it constructs the table. Parsed rows go into a static cache under
 * "bundle.name" and are shared by later instances, while items are built from rows on request and
 * kept per instance. Typed getters write the converted value back into the item, so the order of
 * reads on one item matters.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "net/data/CsvConfig.h"
#include "net/data/TextAssetSource.h"

using namespace hearth;
using hearth::net::CsvConfig;
using hearth::net::CsvItem;

namespace {
// Text assets by "bundle/name"; every test uses table names of its own, since parsed tables stay cached.
class CsvConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::TextAssetSource::read = [this](const std::string& bundle, const std::string& name) -> std::optional<std::string> {
            ++reads_;
            auto it = assets_.find(bundle + "/" + name);
            if (it == assets_.end()) return std::nullopt;
            return it->second;
        };
    }
    // The hook captures this fixture and is global, so it has to go before the fixture does; a
    // later read would otherwise reach destroyed members.
    void TearDown() override { net::TextAssetSource::read = nullptr; }
    std::map<std::string, std::string> assets_;
    // Counts each call of the hook, including those that find no asset.
    int reads_ = 0;
};
} // namespace

TEST_F(CsvConfigTest, RowsItemsAndCount) {
    assets_["config/heroes"] = "id,name,level\r\n1,Ann,3\r\n2,\"Bo, the Tall\",5\r\n3,Cy,007\r\n";
    CsvConfig heroes("heroes");
    EXPECT_EQ(heroes.Count(), 3);
    EXPECT_EQ(heroes.keys, (std::vector<std::optional<std::string>>{"id", "name", "level"}));
    auto bo = heroes.GetItem(2);
    EXPECT_EQ(bo->GetString("name"), "Bo, the Tall");
    EXPECT_EQ(bo->GetInt("level"), 5);
    EXPECT_EQ(heroes.GetItem(2), bo); // kept
    // Row 0 maps every column name to itself.
    auto header = heroes.GetItem(0);
    EXPECT_EQ(header->GetString("name"), "name");
    EXPECT_EQ(header->GetString("level"), "level");
    // Valid indexes run from 0, the header, up to and including Count(). With three data rows, 4
    // is the first index past the end.
    EXPECT_THROW(heroes.GetItem(4), core::Error);
    EXPECT_THROW(heroes.GetItem(-1), core::Error);
    EXPECT_EQ(heroes.KeyToIndex("level"), 2);
    EXPECT_EQ(heroes.KeyToIndex("Level"), -1);
}

TEST_F(CsvConfigTest, BundleNameAndCache) {
    assets_["config/shared"] = "k,v\na,1";
    assets_["ui/shared"] = "k,v\nb,2";
    CsvConfig a("shared");
    CsvConfig b("shared", std::string("config"));
    CsvConfig c("shared", std::string("ui"));
    // Leaving the bundle out means "config", so a and b share the key config.shared and the second
    // is served from the cache.
    EXPECT_EQ(reads_, 2); // config.shared read once, ui.shared once
    EXPECT_EQ(a.datas, b.datas); // shared rows
    EXPECT_NE(a.datas, c.datas);
    EXPECT_EQ(c.GetItem(1)->GetString("k"), "b");
    EXPECT_TRUE(CsvConfig::csvs.count("config.shared"));
    EXPECT_TRUE(CsvConfig::csvs.count("ui.shared"));
}

TEST_F(CsvConfigTest, FailedLoadsLeaveNothingCached) {
    EXPECT_THROW(CsvConfig("absent"), core::Error);
    assets_["config/broken"] = "a,b\nx\",y";
    // The first field of the second line ends in a quote that nothing opens, which fails the
    // parse.
    EXPECT_THROW(CsvConfig("broken"), core::Error);
    EXPECT_FALSE(CsvConfig::csvs.count("config.absent"));
    EXPECT_FALSE(CsvConfig::csvs.count("config.broken"));
    assets_["config/broken"] = "a,b\nx,y"; // fixed: the next try reads it again
    EXPECT_EQ(CsvConfig("broken").Count(), 1);
}

TEST_F(CsvConfigTest, InstancesShareRowsNotItems) {
    assets_["config/shop"] = "id,price\n1,007";
    CsvConfig first("shop");
    CsvConfig second("shop");
    EXPECT_EQ(first.GetItem(1)->GetInt("price"), 7);
    // Reading the number first is what makes this "7": GetInt replaced the text "007" in the item.
    // The shared row keeps its text, as the second instance shows.
    EXPECT_EQ(first.GetItem(1)->GetString("price"), "7"); // the conversion is stored
    EXPECT_EQ(second.GetItem(1)->GetString("price"), "007"); // not in the other instance
}

TEST_F(CsvConfigTest, FindItems) {
    assets_["config/drops"] = "id,kind,rare\n1,gem,no\n2,coin,no\n3,gem,yes\n4,gem,no";
    CsvConfig drops("drops");
    EXPECT_EQ(drops.FindItem("kind", "gem")->GetString("id"), "1");
    EXPECT_EQ(drops.FindItem("kind", "kind"), nullptr); // never the header
    EXPECT_EQ(drops.FindItem("kind", "Gem"), nullptr);
    EXPECT_EQ(drops.FindItem("nope", "gem"), nullptr);
    const auto gems = drops.FindItems("kind", "gem");
    ASSERT_EQ(gems.size(), 3u);
    EXPECT_EQ(gems[2]->GetString("id"), "4");
    EXPECT_EQ(gems[0], drops.GetItem(1)); // the instance's own items
    EXPECT_TRUE(drops.FindItems("nope", "gem").empty());
    // Row 1 matches the kind but not the second key, so the search has to go on to row 3 instead
    // of giving up at the first partial match.
    EXPECT_EQ(drops.FindItem2keys("kind", "gem", "rare", "yes")->GetString("id"), "3");
    EXPECT_EQ(drops.FindItem2keys("kind", "coin", "rare", "yes"), nullptr);
    EXPECT_EQ(drops.FindItem2keys("kind", "gem", "nope", "yes"), nullptr);
}

TEST_F(CsvConfigTest, ShortRowsAreErrors) {
    assets_["config/short"] = "a,b,c\n1,2,3\n4\n5,6,7";
    CsvConfig t("short");
    EXPECT_THROW(t.GetItem(2), core::Error);
    EXPECT_EQ(t.FindItem("a", "1")->GetString("c"), "3"); // matched before the short row
    EXPECT_THROW(t.FindItem("a", "4"), core::Error);       // found, but too short to become an item
    // Row 1 holds 2 in column b, so the search moves on to row 2 and fails there, before it can
    // reach the match in row 3.
    EXPECT_THROW(t.FindItem("b", "6"), core::Error);       // the short row has no column b
    // Row 1 already matches, but collecting all matches means going on into the short row.
    EXPECT_THROW(t.FindItems("c", "3"), core::Error);
}

TEST_F(CsvConfigTest, DuplicateColumnsAndEmptyPlaces) {
    assets_["config/dups"] = "id,name,name,note\n1,first,second,\"a,b\"";
    CsvConfig t("dups");
    auto item = t.GetItem(1);
    EXPECT_EQ(item->GetString("name"), "second"); // the later column wins
    EXPECT_EQ(item->GetString("note"), "a,b");
    // Under four columns, a merged last field left the fifth place without a value: beyond the header, unread.
    EXPECT_EQ(item->Count(), 3);
}

TEST_F(CsvConfigTest, TypedGetters) {
    assets_["config/typed"] = "i,f,e,t\n007,2.5,,abc";
    CsvConfig t("typed");
    auto item = t.GetItem(1);
    // An absent column gives zero or the empty string, whereas a column that is there but holds
    // unreadable text throws.
    EXPECT_EQ(item->GetInt("missing"), 0);
    EXPECT_EQ(item->GetFloat("missing"), 0.0f);
    EXPECT_EQ(item->GetString("missing"), "");
    EXPECT_THROW(item->GetInt("e"), core::Error); // the empty text is no number
    EXPECT_THROW(item->GetFloat("t"), core::Error);
    EXPECT_EQ(item->GetFloat("f"), 2.5f);
    EXPECT_EQ(item->GetString("f"), "2.5");
    // 2.5 lies halfway and goes to the even 2; 3.5 would go to 4.
    EXPECT_EQ(item->GetInt("f"), 2); // a stored float rounds, ties to even
    EXPECT_EQ(item->GetInt("i"), 7);
    EXPECT_EQ(item->GetFloat("i"), 7.0f);
    // The untyped read returns what the getters above left in the item, a number and no longer the
    // text "007".
    EXPECT_EQ(item->Get("i"), core::Value(7.0f));
}

TEST_F(CsvConfigTest, ReplacingDatasTouchesOnlyThisInstance) {
    assets_["config/swap"] = "id,v\n1,a";
    CsvConfig t("swap");
    auto before = t.GetItem(1);
    t.SetDatas({{"id", "v"}, {"9", "z"}, {"10", "y"}});
    EXPECT_EQ(t.Count(), 2);
    // Item 1 was built before the swap and is returned as kept. Item 2 is first requested
    // afterwards, so it comes from the new rows.
    EXPECT_EQ(t.GetItem(1), before); // items stay as they were
    EXPECT_EQ(t.GetItem(2)->GetString("id"), "10");
    EXPECT_EQ(CsvConfig("swap").Count(), 1); // the cache too
}

TEST_F(CsvConfigTest, ScriptSurface) {
    assets_["config/script"] = "id,name\n1,Ann";
    const core::ClassInfo* c = core::TypeRegistry::instance().find("CsvConfig");
    ASSERT_NE(c, nullptr);
    const core::Value config = c->construct({"script"});
    ASSERT_TRUE(config.isObject());
    core::Object* o = config.asObject();
    EXPECT_EQ(c->findProperty("Count")->read(o), core::Value(1));
    // The index is passed as a floating-point number here, and the binding has to accept it for an
    // integer parameter.
    const core::Value item = c->findMethod("get_Item")->call(o, {1.0});
    const core::ClassInfo* ic = core::TypeRegistry::instance().find("CsvItem");
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->findMethod("get_Item")->call(item.asObject(), {"name"}), core::Value("Ann"));
    EXPECT_EQ(ic->findMethod("GetInt")->call(item.asObject(), {"id"}), core::Value(1));
    const core::Value datas = c->findProperty("datas")->read(o);
    ASSERT_TRUE(datas.isArray());
    // Both levels count from zero and the header is row 0, so [1][1] is the name in the first data
    // row.
    EXPECT_EQ(datas.asArray()[1].asArray()[1], core::Value("Ann"));
    EXPECT_TRUE(c->construct({"script", "config"}).isObject());
    EXPECT_TRUE(c->construct({core::Value("script"), core::Value()}).isObject()); // nil bundle: "config"
}
