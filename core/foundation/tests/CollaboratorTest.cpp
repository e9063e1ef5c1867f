/*
 * Tests the links between CCollaborator objects and the broadcasts that travel along them.
 * DependUpon links both sides, so either object's destruction unlinks the other, while
 * AddDependent records the link on the provider's side alone. Listener objects append what they
 * hear to one shared record, and the tests read the order of delivery from it. Several tests
 * change the links from inside a broadcast to fix who must still be told.
 */
#include "foundation/CCollaborator.h"
#include "foundation/Failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Pairs of listener id and reason, in order of delivery across all listeners.
std::vector<std::pair<int, long>> gHeard;

// A collaborator that records what it hears, and can run an action when told.
class Listener : public CCollaborator {
public:
    explicit Listener(int id)
        : id(id)
    {
    }
    // Records first and runs the action afterwards, so a listener counts as told even when its
    // action cuts its own link, and anything the action sets off is recorded after it.
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        gHeard.emplace_back(id, reason);
        if (onChange)
            onChange(provider, info);
    }
    int id;
    std::function<void(CCollaborator*, void*)> onChange;
};

class CollaboratorTest : public testing::Test {
protected:
    // The record is a global that outlives the fixture, so without this a test would see what the
    // previous one heard.
    void SetUp() override { gHeard.clear(); }
    std::vector<int> WhoHeard() const
    {
        std::vector<int> ids;
        for (auto& heard : gHeard)
            ids.push_back(heard.first);
        return ids;
    }
};

TEST_F(CollaboratorTest, ChangesReachDependentsInOrderByCode)
{
    CCollaborator provider;
    Listener a(1), b(2), c(3);
    a.DependUpon(&provider);
    b.DependUpon(&provider);
    c.DependUpon(&provider);
    int payload = 7;
    void* seen = nullptr;
    // The action runs inside BroadcastChange, so it can check that the provider and the info
    // pointer arrive unchanged.
    b.onChange = [&](CCollaborator* from, void* info) {
        EXPECT_EQ(from, &provider);
        seen = info;
    };
    provider.BroadcastChange('lyrx', &payload);
    EXPECT_EQ(WhoHeard(), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(gHeard[0].second, long('lyrx'));
    EXPECT_EQ(seen, &payload);
}

TEST_F(CollaboratorTest, DependUponLinksOnceAddDependentTwice)
{
    Listener a(1), b(2); // b is linked one-sidedly, so it must outlive the provider
    CCollaborator provider;
    a.DependUpon(&provider);
    a.DependUpon(&provider);
    EXPECT_EQ(provider.CountDependents(), 1);
    EXPECT_EQ(a.CountProviders(), 1);

    // AddDependent does not look for an existing link, so b is listed twice and hears one
    // broadcast twice; the repeated DependUpon above left a with a single link.
    provider.AddDependent(&b);
    provider.AddDependent(&b);
    provider.BroadcastChange('cal ', nullptr);
    EXPECT_EQ(WhoHeard(), (std::vector<int> { 1, 2, 2 }));
}

TEST_F(CollaboratorTest, MutedProvidersAndIgnoringDependents)
{
    CCollaborator provider;
    Listener a(1), b(2), c(3);
    a.DependUpon(&provider);
    b.DependUpon(&provider);
    c.DependUpon(&provider);
    // A nonzero ignore count makes the provider pass over this one dependent; the link stays and
    // the others are still told.
    b.itsIgnoreCount = 1;
    provider.BroadcastChange('CTch', nullptr);
    EXPECT_EQ(WhoHeard(), (std::vector<int> { 1, 3 }));

    gHeard.clear();
    // A nonzero mute count silences the provider towards all its dependents.
    provider.itsMuteCount = 1;
    provider.BroadcastChange('CTch', nullptr);
    EXPECT_TRUE(gHeard.empty());

    // Broadcasting with no dependent ever added must simply return.
    CCollaborator lonely;
    lonely.BroadcastChange('CTch', nullptr);
}

TEST_F(CollaboratorTest, DependentsMayLeaveOrJoinDuringABroadcast)
{
    CCollaborator provider;
    Listener a(1), b(2), c(3), late(4);
    a.DependUpon(&provider);
    b.DependUpon(&provider);
    c.DependUpon(&provider);
    // a leaves and takes b with it: c is still told; late joins and is told in the same broadcast.
    a.onChange = [&](CCollaborator* from, void*) {
        a.CancelDependency(from);
        b.CancelDependency(from);
        late.DependUpon(from);
    };
    provider.BroadcastChange('tskx', nullptr);
    EXPECT_EQ(WhoHeard(), (std::vector<int> { 1, 3, 4 }));
}

TEST_F(CollaboratorTest, TheLastDependentLeavingDuringABroadcastEndsIt)
{
    CCollaborator provider;
    Listener a(1);
    a.DependUpon(&provider);
    // The action removes the only dependent while the provider is still walking its list, so the
    // walk has to cope with the list becoming empty under it.
    a.onChange = [&](CCollaborator* from, void*) { a.CancelDependency(from); };
    provider.BroadcastChange('tskx', nullptr);
    EXPECT_FALSE(provider.HasDependents());
    EXPECT_FALSE(a.HasProviders());
}

// Providers leaving from anywhere in a long list leave the others linked both ways.
TEST_F(CollaboratorTest, ManyProvidersLeaveInAnyOrder)
{
    Listener dependent(1);
    std::vector<std::unique_ptr<CCollaborator>> providers;
    for (int n = 0; n < 40; ++n) {
        providers.push_back(std::make_unique<CCollaborator>());
        dependent.DependUpon(providers.back().get());
    }
    // Covers the last and first positions, the neighbours 17 and 18, and places between. Seven of
    // the 40 go, which leaves 33.
    for (int n : { 5, 39, 0, 17, 18, 30, 1 })
        providers[size_t(n)].reset();
    EXPECT_EQ(dependent.CountProviders(), 33);
    for (auto& provider : providers)
        if (provider)
            provider->BroadcastChange('abcd', nullptr);
    // One delivery from each surviving provider shows that their side of the links is intact too,
    // not just the dependent's count.
    EXPECT_EQ(gHeard.size(), 33u);
    // Linked once each: a second DependUpon adds nothing, and cancelling unlinks.
    dependent.DependUpon(providers[2].get());
    EXPECT_EQ(dependent.CountProviders(), 33);
    dependent.CancelDependency(providers[2].get());
    EXPECT_EQ(dependent.CountProviders(), 32);
    EXPECT_FALSE(providers[2]->HasDependents());
    for (auto& provider : providers)
        provider.reset();
    EXPECT_FALSE(dependent.HasProviders());
}

TEST_F(CollaboratorTest, EmptyListsAreFreedAndRemade)
{
    CCollaborator provider;
    Listener a(1);
    provider.AddDependent(&a);
    provider.RemoveDependent(&a);
    EXPECT_FALSE(provider.HasDependents());
    // Removing from a provider that has no dependents left must do nothing, and the next
    // AddDependent must start a list again.
    provider.RemoveDependent(&a);
    provider.AddDependent(&a);
    EXPECT_EQ(provider.CountDependents(), 1);
    // The link is one-sided and a is destroyed before provider, being declared later, so it is
    // removed by hand while both exist.
    provider.RemoveDependent(&a);
}

TEST_F(CollaboratorTest, DestructionCutsEveryLink)
{
    auto provider = std::make_unique<CCollaborator>();
    CCollaborator other;
    Listener a(1), b(2);
    a.DependUpon(provider.get());
    b.DependUpon(provider.get());
    b.DependUpon(&other);
    // Destroying a provider removes it from its dependents: a drops to no providers, and b keeps
    // only the link to other.
    provider.reset();
    EXPECT_FALSE(a.HasProviders());
    EXPECT_EQ(b.CountProviders(), 1);

    auto dependent = std::make_unique<Listener>(3);
    dependent->DependUpon(&other);
    EXPECT_EQ(other.CountDependents(), 2);
    // The same in the other direction: a destroyed dependent leaves its provider's list, so the
    // broadcast below reaches b alone.
    dependent.reset();
    EXPECT_EQ(other.CountDependents(), 1);
    other.BroadcastChange('x   ', nullptr);
    EXPECT_EQ(WhoHeard(), (std::vector<int> { 2 }));
}

TEST_F(CollaboratorTest, CopiesHaveNoLinks)
{
    CCollaborator provider;
    Listener a(1);
    a.DependUpon(&provider);
    // Copying the links would leave the copy naming a provider that does not list it, so both the
    // copy constructor and Copy start without any.
    Listener copied(a);
    EXPECT_FALSE(copied.HasProviders());
    std::unique_ptr<CCollaborator> copy(provider.Copy());
    EXPECT_FALSE(copy->HasDependents());
}

TEST_F(CollaboratorTest, NullLinksFailTheAssertion)
{
    CCollaborator object;
    EXPECT_THROW(object.DependUpon(nullptr), CException);
    EXPECT_EQ(gLastError, 1037);
    EXPECT_THROW(object.AddDependent(nullptr), CException);
    // The refused calls must leave no half-made link on either list.
    EXPECT_FALSE(object.HasProviders());
    EXPECT_FALSE(object.HasDependents());
}

} // namespace
