/*
 * Adds up the first finger's movement from frame to frame and passes the total to class-wide lists
 * of callbacks. OnFrame drives it: a new touch resets the total, movement past the minimum
 * distance raises the swipe list, and lifting the finger raises the end list. Subscribing and
 * unsubscribing rebuild a list without the entries whose component is gone, while raising works on
 * a copy, so callbacks may change the lists as they run.
 */
#include "game/input/TouchController.h"

#include <iterator>

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace game {

void TouchController::Subscribe(SubscriberList& list, const void* receiver, eng::Component* component,
                                TouchEventHandler handler, std::string_view method) {
    if (!handler) return;
    // The list is replaced as a whole, so a notification under way keeps the list it started with.
    SubscriberList next;
    for (const Subscription& s : list)
        if (!s.Gone()) next.push_back(s);
    // Whether there was a component is stored apart from the reference, since an empty reference
    // alone could not tell a destroyed component from a receiver that never was one.
    Subscription added{receiver, std::string(method), std::move(handler), component != nullptr, component};
    next.push_back(std::move(added));
    list = std::move(next);
}

void TouchController::Unsubscribe(SubscriberList& list, const void* receiver, std::string_view method) {
    SubscriberList next;
    for (const Subscription& s : list)
        if (!s.Gone()) next.push_back(s);
    // Searched from the back, so of two equal subscriptions the later one goes and the earlier
    // keeps its place in the call order.
    for (auto it = next.rbegin(); it != next.rend(); ++it)
        if (it->receiver == receiver && it->method == method) {
            // A reverse iterator's base lies one element past the one it refers to; stepping on
            // first gives the forward iterator to the match itself.
            next.erase(std::next(it).base());
            break;
        }
    list = std::move(next);
}

void TouchController::SubscribeSwipe(const void* receiver, TouchEventHandler handler, std::string_view method) {
    Subscribe(SwipeEvent, receiver, nullptr, std::move(handler), method);
}
void TouchController::SubscribeSwipeEnd(const void* receiver, TouchEventHandler handler, std::string_view method) {
    Subscribe(SwipeEndEvent, receiver, nullptr, std::move(handler), method);
}
void TouchController::UnsubscribeSwipe(const void* receiver, std::string_view method) {
    Unsubscribe(SwipeEvent, receiver, method);
}
void TouchController::UnsubscribeSwipeEnd(const void* receiver, std::string_view method) {
    Unsubscribe(SwipeEndEvent, receiver, method);
}

void TouchController::ClearForTests() {
    SwipeEvent.clear();
    SwipeEndEvent.clear();
}

void TouchController::Raise(const SubscriberList& list) const {
    if (list.empty()) return;
    // A copy: callbacks that (un)subscribe take effect from the next notification on.
    const SubscriberList snapshot = list;
    // Checked right before each call, because an earlier callback in this same loop may have
    // destroyed a later receiver.
    for (const Subscription& s : snapshot)
        if (!s.Gone()) s.handler(touchMovement);
}

void TouchController::OnSwipe() { Raise(SwipeEvent); }
void TouchController::OnSwipeEnd() { Raise(SwipeEndEvent); }

void TouchController::Diagnostic(const std::string& text1, const std::string& text2) {
    eng::Label* first = diagnosticText1.get();
    eng::Label* second = diagnosticText2.get();
    if (!first || !second) return;
    first->entity().SetActive(useDiagnostic);
    second->entity().SetActive(useDiagnostic);
    first->text = text1;
    second->text = text2;
    world().RequestRedraw();
}

std::string TouchController::SwipeDiagnostic(eng::Vec2 swipeMovement) {
    // For example (-30, 10) gives "left", and (10, 10) gives "up".
    if (std::abs(swipeMovement.x) > std::abs(swipeMovement.y)) return swipeMovement.x >= 0 ? "right" : "left";
    return swipeMovement.y >= 0 ? "up" : "down";
}

void TouchController::OnStart() { Diagnostic("", ""); }

void TouchController::OnFrame() {
    const eng::Input& input = world().input();
    if (input.TouchCount() < 1) return;
    const eng::Touch& touch = input.GetTouch(0);  // further fingers are not followed
    switch (touch.phase) {
        case eng::TouchPhase::Began:
            touchMovement = {};
            Diagnostic("", "");
            break;
        case eng::TouchPhase::Moved:
        case eng::TouchPhase::Stationary:
            touchMovement = touchMovement + touch.deltaPosition;
            // The total is not reset after a notification, so once past the distance subscribers
            // are called every frame, even with the finger at rest, and get the whole movement
            // since the touch began. Exactly 20 is not enough; (15, 15), about 21.2 long, is.
            if (touchMovement.Length() > static_cast<float>(minSwipeDistance)) {
                OnSwipe();
                // Adding zero turns a negative zero into "0.0" in the label.
                const eng::Vec2 shown{touchMovement.x + 0.0f, touchMovement.y + 0.0f};
                Diagnostic("Swipe detected", eng::ToText(shown) + " " + SwipeDiagnostic(touchMovement));
            }
            break;
        case eng::TouchPhase::Ended:
            // Raised for a short tap too, so subscribers must judge the distance themselves.
            OnSwipeEnd();  // this frame's last delta is not added
            break;
        // No end is raised here, and the total stays as it was until the next touch begins.
        case eng::TouchPhase::Cancelled:
            break;
    }
}

}  // namespace game
