/*
 * Exercises the tree of directors: closing it, deleting parts of it, activating its windows and
 * passing the gopher role through it. The tests hang directors under the application, a separate
 * owner or one another, then act on them directly or through their windows. Logging directors
 * write refusals and deletions into the shared log, whose order shows how far a close went down
 * the tree or climbed back up. Window switches made with Select are followed by DeliverActivates
 * before the gopher and the order of the directors are examined.
 */
#include "WindowWorld.h"

#include "foundation/CTask.h"

namespace {

using Log = std::vector<std::string>;

class DirectorTest : public WindowWorld { };

// A bureaucrat that agrees to become the gopher, or refuses when told.
class Clerk : public CBureaucrat {
public:
    using CBureaucrat::CBureaucrat;
    Boolean BecomeGopher(Boolean become) override
    {
        // Refusal applies to taking the role only; giving it up still goes to the base class, so a
        // refusing clerk can lose the role.
        return become && refuses ? false : CBureaucrat::BecomeGopher(become);
    }
    bool refuses = false;
};

TEST_F(DirectorTest, QuitStopsAtTheFirstDirectorThatRefuses)
{
    // A separate owner lets Quit be tried on a list of its own, without closing what belongs to
    // the application.
    CDirectorOwner owner(application.get());
    NewDirector("first", &owner)->MakeWindow();
    LoggingDirector* second = NewDirector("second", &owner);
    second->MakeWindow();
    LoggingDirector* third = NewDirector("third", &owner);
    third->MakeWindow();
    second->refuses = true;

    // Directors are closed in the order they were added. The first is gone by the time the second
    // refuses, and the third is not asked, so two directors and two windows remain.
    EXPECT_FALSE(owner.Quit());
    EXPECT_EQ(log, (Log { "first deleted", "second refused" }));
    EXPECT_EQ(owner.CountDirectors(), 2);
    EXPECT_EQ(owner.GetDirectors()->NthItem(2), third);
    EXPECT_EQ(gDesktop->GetNumWindows(), 2);

    second->refuses = false;
    EXPECT_TRUE(owner.Quit());
    // Once its last director has left, the owner has no list at all, so callers must expect null
    // and not an empty list.
    EXPECT_EQ(owner.GetDirectors(), nullptr);
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
}

TEST_F(DirectorTest, ARefusedCloseBoxOrCloseCommandKeepsTheWindow)
{
    LoggingDirector* director = NewFrontDocument("doc");
    director->refuses = true;
    // Command 4 takes the same path as the close box below: the director is asked first, and its
    // window survives a refusal.
    director->DoCommand(4);
    CWindow* window = director->GetWindow();
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(gDesktop->GetNumWindows(), 1);

    director->refuses = false;
    window->UserClose();
    EXPECT_EQ(log, (Log { "doc refused", "doc deleted" }));
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
}

TEST_F(DirectorTest, ClosingAnotherWindowOfTheDirectorDeletesJustThatWindowUnlessNothingIsLeft)
{
    LoggingDirector* document = NewDirector("document");
    document->MakeWindow();
    auto* helper = new CWindow(kDocumentWindowClass, Rect { 50, 50, 100, 100 }, nullptr, document);
    // The document still has its own window, so closing the helper deletes that window and leaves
    // the director alone.
    document->CloseWind(helper);
    EXPECT_EQ(gDesktop->GetNumWindows(), 1);
    EXPECT_TRUE(log.empty());

    LoggingDirector* windowless = NewDirector("windowless");
    // A null window closes nothing, neither this document nor the director that has no window.
    document->CloseWind(nullptr);
    EXPECT_EQ(log, (Log {}));
    // This director was given no window of its own and has no sub-directors, so closing the window
    // it supervises leaves it empty and it goes too.
    windowless->CloseWind(new CWindow(kDocumentWindowClass, Rect { 50, 50, 100, 100 }, nullptr, windowless));
    EXPECT_EQ(log, (Log { "windowless deleted" }));
    EXPECT_EQ(gDesktop->GetNumWindows(), 1);
}

// A sub-director whose close asks its owner to close again, as a document might from inside a close.
class ReentrantDirector : public LoggingDirector {
public:
    ReentrantDirector(CDirectorOwner* owner, std::vector<std::string>* log, Boolean* reentered)
        : LoggingDirector(owner, "child", log)
        , reentered(reentered)
    {
    }
    // Runs while the supervisor is inside its own Close. The inner call has to return false at
    // once; if it started closing the sub-directors again, it would arrive back here without end.
    Boolean Close(Boolean quitting) override
    {
        *reentered = static_cast<CDirectorOwner*>(GetSupervisor())->Close(quitting);
        return LoggingDirector::Close(quitting);
    }
    // Points to a variable of the test, because this director is deleted before the result is
    // read.
    Boolean* reentered;
};

TEST_F(DirectorTest, ACloseUnderWayRefusesASecondClose)
{
    LoggingDirector* parent = NewDirector("parent");
    parent->MakeWindow();
    // Starts as true, so a false afterwards can only come from the refused inner close.
    Boolean reentered = true;
    // No pointer is kept, since the parent owns the child and its close deletes it.
    new ReentrantDirector(parent, &log, &reentered);

    EXPECT_TRUE(parent->Close(false));
    EXPECT_FALSE(reentered);
    EXPECT_EQ(log, (Log { "child deleted", "parent deleted" }));
}

TEST_F(DirectorTest, TheLastSubDirectorLeavingClosesWindowlessOwnersUpTheChain)
{
    LoggingDirector* grandparent = NewDirector("grandparent");
    LoggingDirector* parent = NewDirector("parent", grandparent);
    LoggingDirector* child = NewDirector("child", parent);
    LoggingDirector* sibling = NewDirector("sibling", parent);
    // Only the two lowest directors get windows; the parent and grandparent stay open merely
    // because something is below them.
    child->MakeWindow();
    sibling->MakeWindow();

    // The sibling still keeps the parent in use, so this close does not climb. Once the sibling
    // goes too, the parent and then the grandparent are left with neither window nor sub-director
    // and follow it.
    EXPECT_TRUE(child->Close(false));
    EXPECT_EQ(log, (Log { "child deleted" }));

    sibling->GetWindow()->UserClose();
    EXPECT_EQ(log, (Log { "child deleted", "sibling deleted", "parent deleted", "grandparent deleted" }));
    EXPECT_EQ(application->CountDirectors(), 0);
}

TEST_F(DirectorTest, DeletingADirectorDeletesItsWindowAndSubDirectors)
{
    LoggingDirector* parent = NewDirector("parent");
    parent->MakeWindow();
    NewDirector("child", parent)->MakeWindow();
    EXPECT_EQ(gDesktop->GetNumWindows(), 2);

    delete parent;
    // Deletion logs the parent before the child, the reverse of a close, where the sub-directors
    // are gone before their owner.
    EXPECT_EQ(log, (Log { "parent deleted", "child deleted" }));
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
    EXPECT_EQ(application->CountDirectors(), 0);
}

TEST_F(DirectorTest, ActivationHandsTheGopherRoleAndClimbsToTheApplication)
{
    LoggingDirector* back = NewFrontDocument("back");
    LoggingDirector* front = NewFrontDocument("front");
    EXPECT_TRUE(front->IsActive());
    EXPECT_FALSE(back->IsActive());
    EXPECT_EQ(gGopher, front);
    // Activation also moves a director to the head of its owner's list, so the first item is the
    // one used last.
    EXPECT_EQ(application->GetDirectors()->FirstItem(), front);

    // The view that became the gopher while the director was active comes back with the window.
    auto* pane = new ClickPane(front->GetWindow(), front, 50, 50, 0, 0);
    pane->BecomeGopher(true);
    EXPECT_EQ(front->GetGopher(), pane);

    // Selecting the other window makes its director the gopher, while the first director keeps the
    // pane in mind for its return.
    back->GetWindow()->Select();
    DeliverActivates();
    EXPECT_EQ(gGopher, back);
    EXPECT_EQ(application->GetDirectors()->FirstItem(), back);

    front->GetWindow()->Select();
    DeliverActivates();
    EXPECT_EQ(gGopher, pane);
    EXPECT_TRUE(front->IsActive());
    EXPECT_FALSE(back->IsActive());
}

TEST_F(DirectorTest, AGopherDeletedOnItsOwnIsForgottenByItsDirector)
{
    LoggingDirector* back = NewFrontDocument("back");
    LoggingDirector* front = NewFrontDocument("front");
    auto* pane = new ClickPane(front->GetWindow(), front, 50, 50, 0, 0);
    pane->BecomeGopher(true);
    ASSERT_EQ(front->GetGopher(), pane);
    back->GetWindow()->Select();
    DeliverActivates();
    ASSERT_EQ(front->GetGopher(), pane);

    // The pane's director is inactive but still remembers it. Unless deletion clears that memory,
    // the next activation would hand the role to a pane that no longer exists.
    delete pane;
    // With the pane gone the director falls back on itself as the gopher.
    EXPECT_EQ(front->GetGopher(), front);
    front->GetWindow()->Select();
    DeliverActivates();
    EXPECT_EQ(gGopher, front);
}

// A director that agrees to close and yet stays listed, as the clipboard does.
class StayingDirector : public LoggingDirector {
public:
    using LoggingDirector::LoggingDirector;
    // Says yes without deleting anything, so the owner's list does not get shorter.
    Boolean Close(Boolean) override { return true; }
};

TEST_F(DirectorTest, CloseEndsWhenADirectorAgreesButStays)
{
    CDirectorOwner owner(application.get());
    auto* staying = new StayingDirector(&owner, "staying", &log);
    NewDirector("other", &owner)->MakeWindow();

    // A loop that waited for the list to become empty would never end here. The quit must pass
    // over the director that stays, close the other one and still report success.
    EXPECT_TRUE(owner.Quit());
    EXPECT_EQ(log, (Log { "other deleted" }));
    ASSERT_EQ(owner.CountDirectors(), 1);
    EXPECT_EQ(owner.GetDirectors()->FirstItem(), staying);
}

TEST_F(DirectorTest, DeactivatingTheGopherDirectorGivesTheRoleToItsOwner)
{
    LoggingDirector* director = NewFrontDocument("doc");
    ASSERT_EQ(gGopher, director);
    director->GetWindow()->Deactivate();
    EXPECT_FALSE(director->IsActive());
    // The role rises to the supervisor, so commands still have someone to go to while no document
    // is active.
    EXPECT_EQ(gGopher, application.get());
}

TEST_F(DirectorTest, AFloatingWindowsDirectorBecomesActiveWithoutTakingTheGopher)
{
    LoggingDirector* document = NewFrontDocument("doc");
    LoggingDirector* palette = NewDirector("palette");
    palette->MakeWindow(kFloatingWindowClass, Rect { 40, 500, 140, 600 })->Show();
    EXPECT_TRUE(palette->IsActive());
    // Keyboard input and commands stay with the document while a palette floats above it, although
    // both directors now count as active.
    EXPECT_EQ(gGopher, document);
}

TEST_F(DirectorTest, AGopherThatRefusesLeavesTheOwnerUntold)
{
    LoggingDirector* first = NewFrontDocument("first");
    Clerk clerk(first);
    clerk.BecomeGopher(true);
    ASSERT_EQ(first->GetGopher(), &clerk);
    LoggingDirector* second = NewFrontDocument("second");
    ASSERT_EQ(gGopher, second);

    // The clerk is what the first director would hand the role to. Its refusal must stop the
    // activation before the owner hears of it, so neither the gopher nor the order of the list
    // changes.
    clerk.refuses = true;
    first->GetWindow()->Activate();
    EXPECT_EQ(gGopher, second);
    EXPECT_EQ(application->GetDirectors()->FirstItem(), second);
}

TEST_F(DirectorTest, OnlyViewsOfItsOwnWindowAndOtherBureaucratsBecomeItsGopher)
{
    LoggingDirector* mine = NewFrontDocument("mine");
    LoggingDirector* other = NewDirector("other");
    other->MakeWindow();
    // The pane answers to one director but sits in the window of another, which makes it unfit to
    // be remembered by the first.
    auto* foreignPane = new ClickPane(other->GetWindow(), mine, 10, 10, 0, 0);
    LoggingDirector* subDirector = NewDirector("sub", mine);

    foreignPane->BecomeGopher(true);
    EXPECT_EQ(mine->GetGopher(), mine);
    // A sub-director keeps its own gopher, so its taking the role must not replace the one its
    // owner remembers.
    subDirector->BecomeGopher(true);
    EXPECT_EQ(mine->GetGopher(), mine);

    Clerk clerk(mine);
    clerk.BecomeGopher(true);
    EXPECT_EQ(mine->GetGopher(), &clerk);
}

TEST_F(DirectorTest, ToggleChangedPutsBackTheMarkTheWindowHadBefore)
{
    LoggingDirector* director = NewDirector("doc");
    WindowRef window = director->MakeWindow()->GetMacWindow();
    // Setting the mark also notes the earlier one, here false. Each toggle swaps the two, giving
    // false and then true again, and the window's modified mark follows.
    director->SetChanged(true);
    EXPECT_TRUE(director->GetChanged());
    EXPECT_TRUE(IsWindowModified(window));
    director->ToggleChanged();
    EXPECT_FALSE(director->GetChanged());
    EXPECT_FALSE(IsWindowModified(window));
    director->ToggleChanged();
    EXPECT_TRUE(director->GetChanged());
}

TEST_F(DirectorTest, ATaskMarksTheDirectorChangedAndGoesToTheApplication)
{
    LoggingDirector* director = NewFrontDocument("doc");
    auto* task = new CTask(1, director);
    // The task is passed up to the application, which keeps it as the last one, and marks the
    // director changed on its way.
    director->Notify(task);
    EXPECT_EQ(application->GetLastTask(), task);
    EXPECT_TRUE(director->GetChanged());
    EXPECT_TRUE(director->IsTaskWindowInFront());

    NewFrontDocument("other");
    EXPECT_FALSE(director->IsTaskWindowInFront());

    // The director's undo task goes with it.
    delete director;
    EXPECT_EQ(application->GetLastTask(), nullptr);
    // Both pointers have to be cleared, or undo would reach a deleted task and a deleted window.
    EXPECT_EQ(CDirector::cTaskWindow, nullptr);
}

TEST_F(DirectorTest, SuspendDeactivatesTheWindowAndResumeGivesTheGopherBack)
{
    LoggingDirector* director = NewFrontDocument("doc");
    auto* pane = new ClickPane(director->GetWindow(), director, 50, 50, 0, 0);
    pane->BecomeGopher(true);

    director->Suspend();
    EXPECT_FALSE(director->GetWindow()->IsActive());
    // Suspending turns off the window but not the director, which still counts as the active one
    // when the application resumes.
    EXPECT_TRUE(director->IsActive());

    // The role is taken away on purpose, so that Resume has to give it back to the remembered
    // pane.
    application->BecomeGopher(true);
    director->Resume();
    EXPECT_TRUE(director->GetWindow()->IsActive());
    EXPECT_EQ(gGopher, pane);
}

TEST_F(DirectorTest, ActivatingInTheBackgroundFirstResumesTheApplication)
{
    LoggingDirector* director = NewDirector("doc");
    director->MakeWindow();
    // The flag is set by hand to stand for an application in the background; activating a director
    // must clear it and then go on.
    gInBackground = true;
    director->Activate();
    EXPECT_FALSE(gInBackground);
    EXPECT_TRUE(director->IsActive());
}

} // namespace
