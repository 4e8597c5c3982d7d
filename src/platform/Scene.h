#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace platform {

class Prefs;

class Engine;
class Scene;
class Node;

// Slot index plus generation: an id whose object was destroyed never
// resolves again, even after its slot is reused.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never a live generation
    friend bool operator==(ObjectId, ObjectId) = default;
};

// ---- Elements an object may carry ---------------------------------------------------------------

struct ImageElement {
    std::string picture;  // resource path; empty means no picture (a flat rectangle)
    Color color;
    float alpha = 1.f;
    // A screen's background: drawn on past the canvas to the edges of any
    // shape of screen, and past its sides far enough to meet the screen
    // sliding in next to it.
    bool extends = false;
    // A sheet resting on the canvas's bottom edge (the success banner, an ad
    // banner): while it reaches that edge it is drawn on down to a taller
    // screen's bottom, its plate stretched, not mirrored.
    bool reachesBottom = false;
};

enum class TextAlign { Center, Left, Right };

struct TextElement {
    std::string text;
    Color color;
    float alpha = 1.f;
    float maxSize = 48.f;  // the largest size it is drawn at; smaller until it fits its rectangle
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // Drawn instead of `text` while the look shows it changing (a count on
    // its way to the new value); empty: the text itself.
    std::string drawnText{};
    // Drawn instead of `color`'s red, green and blue while the look holds a
    // change back (the verdict's colour before the last letter lands).
    std::optional<Color> drawnColor{};
};

enum class GridAlign { TopLeft, Center };

// Places the shown children row by row, no spacing, no margin, and gives each
// child the cell size.
struct GridElement {
    float cellW = 100.f;
    float cellH = 100.f;
    GridAlign align = GridAlign::TopLeft;
};

// A box centred on the object's rectangle.
struct HitElement {
    bool enabled = true;
    float w = 0.f;
    float h = 0.f;
};

struct AnimState {
    std::string name;
    float length = 0.f;  // seconds
    std::string next;    // state entered when this one ends; empty: stay
};

// Calls the look of an animation: given the object, the state and the time in it.
using AnimationLook = std::function<void(Node, const AnimState&, float t)>;

struct AnimatorElement {
    bool enabled = false;
    std::vector<AnimState> states;  // states[0] is the default state
    std::size_t current = 0;
    float time = 0.f;
    AnimationLook look;
};

struct ButtonElement {
    std::string operation;  // the bound operation's name, for tests and the runner
    std::function<void()> action;
};

// ---- Components ---------------------------------------------------------------------------------

// Game behaviour attached to a scene object. The engine calls awake() when the
// component is created (after its fields are filled), start() once before the
// first frame it lives in, and update() every frame, in creation order.
class Component {
  public:
    virtual ~Component() = default;
    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    // After the frame's state is final and laid out, just before it is drawn:
    // for looks that only change what is drawn, never the game's state.
    virtual void lookUpdate() {}
    // Something this component draws is still on its way: frames keep coming.
    virtual bool moving() const { return false; }

    Node node() const;
    Engine& engine() const { return *engine_; }

  private:
    friend class Scene;
    Scene* scene_ = nullptr;
    Engine* engine_ = nullptr;
    ObjectId object_;
};

// A weak reference to a component: empty once its object is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(Scene* scene, ObjectId id, T* component) : scene_(scene), id_(id), ptr_(component) {}
    T* get() const;
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an empty component reference");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    Scene* scene_ = nullptr;
    ObjectId id_;
    T* ptr_ = nullptr;
};

// ---- The weak object handle ---------------------------------------------------------------------

// Everything code does to a scene object goes through a Node. A Node whose
// object was destroyed is empty: queries return neutral values and every
// operation does nothing.
class Node {
  public:
    Node() = default;
    Node(Scene* scene, ObjectId id) : scene_(scene), id_(id) {}

    bool valid() const;
    explicit operator bool() const { return valid(); }
    ObjectId id() const { return id_; }
    Scene* scene() const { return scene_; }
    friend bool operator==(const Node& a, const Node& b) { return a.id_ == b.id_; }

    // Identity and hierarchy.
    std::string name() const;
    std::string tag() const;
    void setTag(std::string_view tag);
    Node parent() const;
    std::vector<Node> children() const;
    Node child(std::string_view path) const;  // "a/b/c" below this node
    std::string path() const;
    void setParent(Node parent);  // keeps the local position

    // Shown state; visible means shown together with every parent.
    bool shown() const;
    void show() { setShown(true); }
    void hide() { setShown(false); }
    void setShown(bool shown);
    bool visible() const;

    // Placement. The position is where the pivot sits in the rectangle.
    Vec2 localPosition() const;
    void setLocalPosition(Vec2 p);
    Vec2 worldPosition() const;
    void setWorldPosition(Vec2 p);
    Vec2 size() const;
    void setSize(Vec2 size);
    Vec2 pivot() const;
    void setPivot(Vec2 pivot);
    // Drawn size: the rectangle, hit box and text sizes of this object and
    // everything below it, and its children's positions, scale by it; the
    // object keeps its own units (a grid still lays out in them).
    float scale() const;
    void setScale(float scale);
    float worldScale() const;  // with every parent's
    Rect worldRect() const;    // scaled
    // Where it is drawn, moved from where it is: for motion that is only a
    // look (a shake, a letter on its way). Hit tests and positions ignore it;
    // what is drawn moves by the sum of its own and its parents'.
    Vec2 drawOffset() const;
    void setDrawOffset(Vec2 offset);
    Vec2 drawnOffset() const;
    // The rest of motion's look, for this object and everything below it:
    // a scale about where it is drawn, an alpha and a shade (1 is its own
    // colour, less is darker). Like the offset, none of them moves a hit box.
    float drawScale() const;
    void setDrawScale(float scale);
    float drawAlpha() const;
    void setDrawAlpha(float alpha);
    float drawShade() const;
    void setDrawShade(float shade);
    float drawnScale() const;  // with every parent's
    float drawnShade() const;
    // Its rectangle where it is drawn: moved by the offsets, scaled by the
    // draw scales.
    Rect drawnRect() const;
    int order() const;
    void setOrder(int order);  // later (higher) orders draw above their siblings

    // Elements; the getters return nullptr when the object lacks one.
    ImageElement* image() const;
    TextElement* text() const;
    GridElement* grid() const;
    HitElement* hit() const;
    AnimatorElement* animator() const;
    ButtonElement* button() const;
    ImageElement& addImage(ImageElement image = {});
    TextElement& addText(TextElement text = {});
    GridElement& addGrid(GridElement grid = {});
    HitElement& addHit(HitElement hit = {});
    AnimatorElement& addAnimator(AnimatorElement animator = {});
    ButtonElement& addButton(std::string operation, std::function<void()> action);

    // Convenience that does nothing when the element is missing.
    void setText(std::string_view text) const;
    std::string getText() const;  // "" without a text element
    void setHitEnabled(bool enabled) const;
    bool hitEnabled() const;

    // Animator, by the engine's rules: enabling starts the default state.
    void setAnimatorEnabled(bool enabled) const;
    void fireTrigger(std::string_view trigger) const;
    float animatorStateLength() const;

    // The first image / text / box hit area on this object or below it.
    Node findWithImage() const;
    Node findWithText() const;
    Node findWithHit() const;

    // Destruction is deferred to the end of the frame; see Scene::flush.
    void destroy() const;
    // Marked for destruction, or already gone.
    bool destroyed() const;

  private:
    // `fold(value, object)` over this object and every parent, from here up.
    template <class T, class Fold>
    T foldUp(T value, Fold fold) const;

    Scene* scene_ = nullptr;
    ObjectId id_;
};

// A template: a function that builds a copy under a parent and returns it.
using Prefab = std::function<Node(Scene&, Node parent)>;

// ---- The scene ----------------------------------------------------------------------------------

class Scene {
  public:
    explicit Scene(Engine* engine = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node root() const { return Node(const_cast<Scene*>(this), rootId_); }
    Node create(std::string_view name, Node parent = {});
    Node instantiate(const Prefab& prefab, Node parent);

    // Lookups skip objects waiting for destruction; empty when nothing matches.
    Node find(std::string_view name) const;  // first in draw order, shown or not
    Node findWithTag(std::string_view tag) const;
    Node findPath(std::string_view path) const;  // from the root: "Game/Victory"

    template <class T, class... Args>
    T& addComponent(Node node, Args&&... args);
    template <class T>
    Ref<T> findComponent() const;
    template <class T>
    Ref<T> refTo(T& component) {
        return Ref<T>(this, component.object_, &component);
    }

    // Every live object, depth-first in draw order (parents before children).
    std::vector<Node> drawOrder() const;
    // Those with an animator, in draw order, into `out` (which the caller
    // keeps, so that a frame allocates nothing).
    void animatedInto(std::vector<Node>& out) const;
    // The topmost visible object with an enabled hit area containing p.
    Node hitTest(Vec2 p) const;

    // Components still to awake / start, in creation order. Given a store,
    // each component's start and update is one step of it (see PrefsStep).
    void awakePending();
    void startPending(Prefs* steps = nullptr);
    void updateComponents(Prefs* steps = nullptr);
    void lookComponents();
    // A live component's look is still moving.
    bool componentMoving() const;
    // Destroys what was marked during the frame; `onDestroyed` hears each id.
    void flush(const std::function<void(ObjectId)>& onDestroyed);

    // Re-places the children of every visible grid.
    void layout();

    std::size_t liveObjects() const;

  private:
    friend class Node;
    template <class T>
    friend class Ref;

    struct Object;
    struct ComponentEntry {
        std::unique_ptr<Component> component;
        std::type_index type;
        bool awoken = false;
        bool started = false;
    };

    Object* resolve(ObjectId id) const;
    bool alive(ObjectId id) const;
    struct Pending {
        const Object* object;
        ObjectId id;
        int parent;  // where its parent is in placed_
    };
    void pushChildren(const Object& o, int at) const;
    int placedAt(const Object& o) const;
    void placeCreated(ObjectId id, const Object& o, const Object& parent);
    void unplace(const Object& o);
    void checkPlaced() const;
    // The draw order, which lookups and the hit test walk every frame. An
    // object made or marked for destruction is put in or taken out where it
    // stands; after any other change of the tree (an object moved or
    // reordered, given a hit area, an animator or a grid) it is rebuilt
    // whole, in the buffers of the last time.
    const std::vector<Node>& ordered() const;
    void treeChanged() {
        orderValid_ = false;
        namesValid_ = false;
    }
    void destroyNow(ObjectId id, const std::function<void(ObjectId)>& onDestroyed);
    Component* componentOn(ObjectId id, std::type_index type) const;
    void attach(Node node, std::unique_ptr<Component> c, std::type_index type);

    Engine* engine_;
    std::vector<std::unique_ptr<Object>> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<ComponentEntry> components_;
    std::vector<ObjectId> pendingDestroy_;
    ObjectId rootId_;
    mutable std::vector<Node> order_;
    // The root, then order_'s objects, each with where its parent is: the
    // hit test walks up through these. Objects never move in memory, and
    // any that is destroyed changes the tree.
    struct Placed {
        const Object* object;
        int parent;  // -1 for the root
    };
    mutable std::vector<Placed> placed_;
    mutable std::vector<int> hits_;           // those of placed_ with a hit area
    mutable std::vector<ObjectId> animated_;  // those of order_ with an animator
    mutable std::vector<ObjectId> grids_;     // with a grid
    mutable std::vector<Pending> walk_;       // the rebuild's stack
    std::vector<ObjectId> cells_;             // the grid layout's, kept between frames
    mutable bool orderValid_ = false;
    // The first object of each name in draw order, made when a lookup asks
    // after the tree changed. The keys view the objects' own names, which
    // change only when a slot is reused, and that changes the tree.
    mutable std::unordered_map<std::string_view, ObjectId> firstNamed_;
    mutable bool namesValid_ = false;
};

// ---- Template members ---------------------------------------------------------------------------

template <class T>
T* Ref<T>::get() const {
    if (!scene_ || !scene_->alive(id_)) return nullptr;
    return ptr_;
}

template <class T, class... Args>
T& Scene::addComponent(Node node, Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(node, std::move(c), std::type_index(typeid(T)));
    return ref;
}

template <class T>
Ref<T> Scene::findComponent() const {
    for (const ComponentEntry& e : components_) {
        if (e.type != std::type_index(typeid(T))) continue;
        ObjectId id = e.component->object_;
        if (alive(id))
            return Ref<T>(const_cast<Scene*>(this), id, static_cast<T*>(e.component.get()));
    }
    return {};
}

}  // namespace platform
