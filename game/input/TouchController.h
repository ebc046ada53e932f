#pragma once
// Follows the first touch on the screen, adds up how far it has moved since it began, and tells
// the subscribers that a swipe is under way or that the touch has ended.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Ui.h"

namespace game {

class TouchController : public eng::Component {
public:
    using TouchEventHandler = std::function<void(eng::Vec2 swipe)>;

    // One subscription: a callback bound to a receiver object and one of its methods. The method
    // id tells apart two methods of the same receiver; it may be empty.
    struct Subscription {
        const void* receiver = nullptr;
        std::string method;
        TouchEventHandler handler;
        // A component receiver is followed: a world torn down calls no OnDisable that could have
        // unsubscribed it, so once it is gone its callback is skipped and dropped.
        bool followsComponent = false;
        eng::Ref<eng::Component> component;

        bool Gone() const { return followsComponent && !component; }
    };
    using SubscriberList = std::vector<Subscription>;

    // Class-wide: shared by every TouchController and kept across scene loads, so a subscriber
    // must unsubscribe itself (a component that is destroyed first is dropped by itself).
    static inline SubscriberList SwipeEvent;
    static inline SubscriberList SwipeEndEvent;

    eng::Ref<eng::Label> diagnosticText1;
    eng::Ref<eng::Label> diagnosticText2;
    bool useDiagnostic = false;

    // Callbacks run in the order of subscription; subscribing the same receiver method twice makes
    // it called twice per notification.
    static void SubscribeSwipe(const void* receiver, TouchEventHandler handler, std::string_view method = {});
    static void SubscribeSwipeEnd(const void* receiver, TouchEventHandler handler, std::string_view method = {});
    // Removes the most recent subscription with this receiver and method id; none: no change.
    static void UnsubscribeSwipe(const void* receiver, std::string_view method = {});
    static void UnsubscribeSwipeEnd(const void* receiver, std::string_view method = {});

    // A component receiver: its subscriptions end with it.
    template <class R>
        requires std::is_base_of_v<eng::Component, R>
    static void SubscribeSwipe(R* receiver, TouchEventHandler handler, std::string_view method = {}) {
        Subscribe(SwipeEvent, receiver, receiver, std::move(handler), method);
    }
    template <class R>
        requires std::is_base_of_v<eng::Component, R>
    static void SubscribeSwipeEnd(R* receiver, TouchEventHandler handler, std::string_view method = {}) {
        Subscribe(SwipeEndEvent, receiver, receiver, std::move(handler), method);
    }

    // A member function, whose pointer is its method id.
    template <class R>
    static void SubscribeSwipe(R* receiver, void (R::*fn)(eng::Vec2)) {
        Subscribe(SwipeEvent, receiver, ComponentOf(receiver), Bind(receiver, fn), MethodId(fn));
    }
    template <class R>
    static void SubscribeSwipeEnd(R* receiver, void (R::*fn)(eng::Vec2)) {
        Subscribe(SwipeEndEvent, receiver, ComponentOf(receiver), Bind(receiver, fn), MethodId(fn));
    }
    template <class R>
    static void UnsubscribeSwipe(R* receiver, void (R::*fn)(eng::Vec2)) {
        UnsubscribeSwipe(static_cast<const void*>(receiver), MethodId(fn));
    }
    template <class R>
    static void UnsubscribeSwipeEnd(R* receiver, void (R::*fn)(eng::Vec2)) {
        UnsubscribeSwipeEnd(static_cast<const void*>(receiver), MethodId(fn));
    }

    static void ClearForTests();

    void OnSwipe();
    void OnSwipeEnd();
    // Shows or hides both labels by useDiagnostic, then writes the texts into them either way.
    void Diagnostic(const std::string& text1, const std::string& text2);
    // The dominant axis decides; ties go to the vertical, zero counts as positive.
    static std::string SwipeDiagnostic(eng::Vec2 swipeMovement);

    void OnStart() override;
    void OnFrame() override;

    eng::Vec2 TouchMovement() const { return touchMovement; }

private:
    template <class R>
    static TouchEventHandler Bind(R* receiver, void (R::*fn)(eng::Vec2)) {
        return [receiver, fn](eng::Vec2 v) { (receiver->*fn)(v); };
    }
    template <class R>
    static eng::Component* ComponentOf(R* receiver) {
        if constexpr (std::is_base_of_v<eng::Component, R>) return receiver;
        else return nullptr;
    }
    template <class F>
    static std::string MethodId(F fn) {
        std::string id(sizeof fn, '\0');
        std::memcpy(id.data(), &fn, sizeof fn);
        return id;
    }
    static void Subscribe(SubscriberList& list, const void* receiver, eng::Component* component, TouchEventHandler handler,
                          std::string_view method);
    static void Unsubscribe(SubscriberList& list, const void* receiver, std::string_view method);
    void Raise(const SubscriberList& list) const;

    eng::Vec2 touchMovement;
    int minSwipeDistance = 20;  // screen pixels
};

}  // namespace game
