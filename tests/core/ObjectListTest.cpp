// Tests of ObjectLinkedList: lookup by name and index, the first of equal names, and clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"

// Counts its own destructions, so ownership can be observed.
struct Tracked {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() { (*deaths)++; }
    // Every Tracked in a test points at the same counter, so the counter must outlive all of them.
    int* deaths;
};

TEST(ObjectLinkedList, namesByIndexAndFindsByName) {
    int deaths = 0;
    {
        ObjectLinkedList<Tracked> list;
        Tracked* a = new Tracked(&deaths);
        Tracked* b = new Tracked(&deaths);
        EXPECT_EQ(a, list.addLast(a));
        list.addLast(b);
        // Without a name, addLast names an element by its index as decimal text.
        EXPECT_STREQ("0", list.getName(0)->getBuffer());
        EXPECT_STREQ("1", list.getName(1)->getBuffer());
        // The generated name is found like a given one, and "2" names no element.
        EXPECT_EQ(b, list.getObject(String("1")));
        EXPECT_EQ(nullptr, list.getObject(String("2")));
        EXPECT_EQ(a, list.getObject(0));
        EXPECT_EQ(nullptr, list.getObject(2));
        // Indexes past either end give nullptr.
        EXPECT_EQ(nullptr, list.getObject(-1));
        EXPECT_EQ(2, list.getSize());
    }
    // Leaving the scope destroyed the list, and with it both objects, so the list owns what it
    // holds.
    EXPECT_EQ(2, deaths);
}

TEST(ObjectLinkedList, firstExactMatchWins) {
    int deaths = 0;
    ObjectLinkedList<Tracked> list;
    Tracked* first = new Tracked(&deaths);
    Tracked* second = new Tracked(&deaths);
    list.addLast(first, String("NULL"));
    list.addLast(second, String("NULL"));
    EXPECT_EQ(first, list.getObject(String("NULL")));
    // Name lookup is case-sensitive, and a String with no text matches no element named "NULL".
    EXPECT_EQ(nullptr, list.getObject(String("null")));
    EXPECT_EQ(nullptr, list.getObject(String()));
    ObjectLinkedList<Tracked> empty;
    EXPECT_EQ(nullptr, empty.getObject(String("NULL")));
}

// A registry as long as a scene's object lines finds names through a hash:
// every lookup must give what a walk along the list gives, the first of
// equal names (also of names added after the hash was built), with "no text"
// and "" different names.
TEST(ObjectLinkedList, longRegistryFindsTheFirstOfEqualNamesAsAWalkDoes) {
    int deaths = 0;
    ObjectLinkedList<Tracked> list;
    std::vector<String> names;
    for (int i = 0; i < 300; i++)
        names.push_back(String(("mesh" + std::to_string(i % 200)).c_str())); // the last 100 repeat
    // Indexes 300 and 302 hold "", and index 301 holds no text.
    names.push_back(String(""));
    names.push_back(String());
    names.push_back(String(""));
    auto walk = [&list](const String& name) -> Tracked* {
        for (ObjectLinkedListElement<Tracked>* e = list.first; e != nullptr; e = e->next)
            if (*e->name == name)
                return e->object;
        return nullptr;
    };
    for (size_t i = 0; i < names.size(); i++) {
        list.addLast(new Tracked(&deaths), names[i]);
        // Each lookup uses a name that is already in the list; for example, i = 210 looks up
        // names[105], "mesh105".
        if (i % 7 == 0) { // lookups while it grows
            // Streaming i into the assertion puts the insertion count into the failure message.
            ASSERT_EQ(walk(names[i / 2]), list.getObject(names[i / 2])) << i;
        }
    }
    for (const String& name : names)
        ASSERT_EQ(walk(name), list.getObject(name));
    // Index 0 is the first "mesh0"; index 200 is its later repeat and must not win.
    EXPECT_EQ(list.getObject(0), list.getObject(String("mesh0")));
    EXPECT_NE(list.getObject(String("")), list.getObject(String()));
    // Index 300 is the first "", so it wins over index 302.
    EXPECT_EQ(list.getObject(300), list.getObject(String("")));
    // i % 200 never reaches 200, so "mesh200" was never added.
    EXPECT_EQ(nullptr, list.getObject(String("mesh200")));
    Tracked* late = list.addLast(new Tracked(&deaths), String("late"));
    EXPECT_EQ(late, list.getObject(String("late")));
    // After removeAll, no old name may still be found, and a name added again must resolve to the
    // new object.
    list.removeAll();
    EXPECT_EQ(nullptr, list.getObject(String("mesh0")));
    Tracked* again = list.addLast(new Tracked(&deaths), String("mesh0"));
    EXPECT_EQ(again, list.getObject(String("mesh0")));
}

TEST(ObjectLinkedList, removeAllDeletesAndEmpties) {
    int deaths = 0;
    ObjectLinkedList<Tracked> list;
    list.addLast(new Tracked(&deaths), String("a"));
    list.addLast(new Tracked(&deaths), String("b"));
    list.removeAll();
    EXPECT_EQ(2, deaths);
    EXPECT_EQ(0, list.getSize());
    // first and last are both reset, so the next addLast starts a fresh chain.
    EXPECT_EQ(nullptr, list.first);
    EXPECT_EQ(nullptr, list.last);
    EXPECT_EQ(nullptr, list.getObject(String("a")));
    list.addLast(new Tracked(&deaths), String("c"));
    EXPECT_STREQ("c", list.getName(0)->getBuffer());
}

TEST(ObjectArrayList, setObjectNamesSlotsAndReplacesOwnedObjects) {
    int deaths = 0;
    {
        // Two slots are created, both empty.
        ObjectArrayList<Tracked> list(2);
        Tracked* a = new Tracked(&deaths);
        Tracked* b = new Tracked(&deaths);
        Tracked c(&deaths);
        // A slot that is set without a name is named after its index.
        EXPECT_TRUE(list.setObject(a, 1));
        EXPECT_STREQ("1", list.getName(1)->getBuffer());
        // Putting a different object into an occupied slot deletes the old object, which is why
        // deaths becomes 1.
        EXPECT_TRUE(list.setObject(b, 1));
        EXPECT_EQ(1, deaths); // a
        EXPECT_STREQ("1", list.getName(1)->getBuffer());
        // Index 2 equals the size, so it is refused along with -1. The list never takes c, so c is
        // not deleted by it.
        EXPECT_FALSE(list.setObject(&c, 2));
        EXPECT_FALSE(list.setObject(&c, -1));
        EXPECT_EQ(b, list.getObject(1));
        EXPECT_EQ(nullptr, list.getObject(0));
        EXPECT_EQ(nullptr, list.getObject(2));
        // Slot 0 is empty, so the object in slot 1 is the first occupied one and reports position
        // 0.
        EXPECT_EQ(0, list.getObjectIndexByName(String("1"))); // only occupied slots count
        EXPECT_EQ(-1, list.getObjectIndexByName(String("0")));
    }
    EXPECT_EQ(3, deaths); // b with the list, c on the stack
}

TEST(ObjectArrayList, settingTheSameObjectAgainDeletesNothing) {
    int deaths = 0;
    ObjectArrayList<Tracked> list(1);
    Tracked* a = new Tracked(&deaths);
    list.setObject(a, 0);
    // The same pointer placed twice must not be deleted, or the slot would hold a dead object.
    list.setObject(a, 0);
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(a, list.getObject(0));
}

TEST(ObjectArrayList, addLastGrowsAndRemoveAllEmpties) {
    int deaths = 0;
    ObjectArrayList<Tracked> list;
    EXPECT_EQ(0, list.getSize());
    Tracked* a = new Tracked(&deaths);
    Tracked* b = new Tracked(&deaths);
    list.addLast(a, String("camera"));
    list.addLast(b);
    ASSERT_EQ(2, list.getSize());
    EXPECT_EQ(b, list.getObject(1));
    // The generated name of an unnamed addLast is read back and then looked up.
    EXPECT_EQ(1, list.getObjectIndexByName(*list.getName(1)));
    EXPECT_EQ(0, list.getObjectIndexByName(String("camera")));
    int visited = 0;
    // This walks the raw slots through the public index and size, counting only those that are not
    // null.
    for (list.internIndex = 0; list.internIndex < list.size; list.internIndex++) {
        if (list.elements[list.internIndex] != nullptr) {
            visited++;
        }
    }
    EXPECT_EQ(2, visited);
    list.removeAll();
    EXPECT_EQ(2, deaths);
    EXPECT_EQ(0, list.getSize());
    EXPECT_EQ(nullptr, list.getObject(0));
}

TEST(ObjectArrayList, nonPositiveSizeGivesNoSlots) {
    // A negative size gives no slots, so even index 0 is refused.
    ObjectArrayList<int> none(-5);
    EXPECT_EQ(0, none.getSize());
    int value = 3;
    EXPECT_FALSE(none.setObject(&value, 0));
}
