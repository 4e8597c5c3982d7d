/*
 * Keeps a tree of scene objects in reusable slots and derives from it one cached draw order, which
 * hit tests, name lookups, grid layout and the list of animated objects all read. Handles carry a
 * slot index and a generation, so one to a destroyed object stops resolving even after its slot is
 * used again. Creating and destroying objects edit the cached order in place where possible;
 * otherwise the next ordered() rebuilds it. destroy() marks an object and takes it out of that
 * order; flush() later removes it with what is below it and their components.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>

#include "platform/Prefs.h"

namespace platform {

// What the frame's walks read (the tree, the placement, the hit area) comes
// first, on as few cache lines as it takes; names and the larger elements after.
struct Scene::Object {
    // Starts at 1 and rises each time the slot is reused, so a default ObjectId, whose generation
    // is 0, resolves to nothing. The root's parent is such an id, which is where the walks up the
    // tree end.
    std::uint32_t generation = 1;
    bool live = false;
    bool dying = false;  // marked for destruction at the end of the frame
    bool shown = true;
    int order = 0;
    ObjectId parent;
    // Relative to the parent and in its units: the parent's scale applies to it.
    Vec2 local;
    Vec2 size{100.f, 100.f};
    // The point of the rectangle that sits at the position, as a fraction of the size: {0, 0} is
    // the bottom left corner, {1, 1} the top right.
    Vec2 pivot{0.5f, 0.5f};
    float scale = 1.f;
    // In creation order, an object moved here by setParent() going last. Sorting by `order`
    // happens in the draw order; this list is left as it is.
    std::vector<ObjectId> children;
    std::optional<HitElement> hit;
    std::optional<GridElement> grid;
    // The four draw values affect how this object and those below it are drawn; worldRect(),
    // hitTest() and layout() ignore them.
    Vec2 drawOffset;
    float drawScale = 1.f;
    float drawAlpha = 1.f;
    float drawShade = 1.f;
    std::string name;
    std::string tag;
    std::optional<ImageElement> image;
    std::optional<TextElement> text;
    std::optional<AnimatorElement> animator;
    std::optional<ButtonElement> button;
};

// ---- Component ----------------------------------------------------------------------------------

Node Component::node() const {
    return Node(scene_, object_);
}

// ---- Scene --------------------------------------------------------------------------------------

Scene::Scene(Engine* engine) : engine_(engine) {
    // Has to be the first object made: create() takes the one that leaves a single slot for the
    // root and gives it no parent.
    rootId_ = create("").id();
}

Scene::~Scene() {
    // Components may hold handles into the scene; drop them first.
    components_.clear();
}

// An object marked for destruction still resolves until flush() removes it, so callers that must
// skip it test `dying` themselves. The pointer survives growth of slots_, since each object has
// its own allocation.
Scene::Object* Scene::resolve(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    Object* o = slots_[id.index].get();
    if (!o->live || o->generation != id.generation) return nullptr;
    return o;
}

bool Scene::alive(ObjectId id) const {
    return resolve(id) != nullptr;
}

Node Scene::create(std::string_view name, Node parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
        // Worked out before the reset below, which puts the generation back to 1. If the slot was
        // at 3 it is now at 4, and old handles holding 3 fail in resolve().
        std::uint32_t generation = slots_[index]->generation + 1;
        *slots_[index] = Object{};
        slots_[index]->generation = generation;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Object>());
    }
    Object& o = *slots_[index];
    o.live = true;
    o.name = std::string(name);
    ObjectId id{index, o.generation};
    if (slots_.size() > 1) {  // every object but the root has a parent
        Object* p = resolve(parent.id());
        // An empty or stale parent puts the object directly under the root.
        if (!p) {
            p = resolve(rootId_);
            parent = root();
        }
        o.parent = parent.id();
        p->children.push_back(id);
        // Comes after the child is in its parent's list: the debug check rebuilds the order from
        // those lists and must find it there.
        placeCreated(id, o, *p);
    } else {
        treeChanged();
    }
    return Node(this, id);
}

// Awakes every component still waiting in the scene, not just those the prefab attached, before
// the caller gets the node. Their start() waits for startPending().
Node Scene::instantiate(const Prefab& prefab, Node parent) {
    Node made = prefab(*this, parent);
    awakePending();
    return made;
}

Node Scene::find(std::string_view name) const {
    assert(!name.empty() && "looking up an empty name");
    ordered();
    // try_emplace keeps the first entry, so of several objects with one name the first in draw
    // order is found. Hidden objects are found too; those marked for destruction, or below one
    // that is, are not.
    if (!namesValid_) {
        firstNamed_.clear();
        for (const Node& n : order_) firstNamed_.try_emplace(resolve(n.id())->name, n.id());
        namesValid_ = true;
    }
    auto it = firstNamed_.find(name);
    return it == firstNamed_.end() ? Node{} : Node(const_cast<Scene*>(this), it->second);
}

// Scans the draw order on each call, so setTag() has no cache to renew. The first match in draw
// order wins.
Node Scene::findWithTag(std::string_view tag) const {
    assert(!tag.empty() && "looking up an empty tag");
    for (const Node& n : ordered()) {
        if (resolve(n.id())->tag == tag) return n;
    }
    return {};
}

Node Scene::findPath(std::string_view path) const {
    return root().child(path);
}

// Children are drawn by order, siblings of the same order in creation order.
// The stack is popped from its end, so they go on it in the reverse of that;
// most sibling lists are already in order and need no sort.
void Scene::pushChildren(const Object& o, int at) const {
    // Where this sibling group begins on the stack; the entries before it belong to other parents
    // and must keep their places.
    const auto from = static_cast<std::ptrdiff_t>(walk_.size());
    for (auto k = o.children.rbegin(); k != o.children.rend(); ++k)
        walk_.push_back({resolve(*k), *k, at});
    auto later = [](const Pending& a, const Pending& b) {
        return a.object->order > b.object->order;
    };
    // Must be stable: the group was pushed newest first, and equal orders have to stay so.
    // Children A (order 0), B (1), C (0) are pushed C, B, A, sorted to B, C, A, and popped as A,
    // C, B.
    if (!std::is_sorted(walk_.begin() + from, walk_.end(), later))
        std::stable_sort(walk_.begin() + from, walk_.end(), later);
}

// A depth-first walk that puts a parent before its descendants, so each subtree is one unbroken
// run; placeCreated() and unplace() rely on that. placed_ begins with the root, which order_
// leaves out, so placed_[i] is the object of order_[i - 1]. hits_ holds indices into placed_,
// while animated_ and grids_ hold ids.
const std::vector<Node>& Scene::ordered() const {
    if (orderValid_) return order_;
    order_.clear();
    placed_.clear();
    hits_.clear();
    animated_.clear();
    grids_.clear();
    walk_.clear();
    placed_.push_back({resolve(rootId_), -1});
    pushChildren(*placed_[0].object, 0);
    while (!walk_.empty()) {
        const Pending next = walk_.back();
        walk_.pop_back();
        const Object* o = next.object;
        // Its children are never pushed, so the whole subtree stays out of the order.
        if (o->dying) continue;
        const int at = static_cast<int>(placed_.size());
        order_.emplace_back(const_cast<Scene*>(this), next.id);
        placed_.push_back({o, next.parent});
        if (o->hit) hits_.push_back(at);
        if (o->animator) animated_.push_back(next.id);
        if (o->grid) grids_.push_back(next.id);
        pushChildren(*o, at);
    }
    orderValid_ = true;
    return order_;
}

// Objects are made and dropped on most frames with a tap (a letter's
// flight). Such changes are made in the draw order as it stands, rather
// than rebuilding it whole.
int Scene::placedAt(const Object& o) const {
    for (std::size_t i = 0; i < placed_.size(); ++i)
        if (placed_[i].object == &o) return static_cast<int>(i);
    return -1;  // not drawn: something above it is marked for destruction
}

// A new object, with no elements yet, is the last of its parent's children:
// drawn after the siblings of its order or lower, before those of a higher one.
void Scene::placeCreated(ObjectId id, const Object& o, const Object& parent) {
    namesValid_ = false;
    if (!orderValid_) return;
    const int p = placedAt(parent);
    if (p < 0) return;
    const int n = static_cast<int>(placed_.size());
    // Walks the parent's run of descendants and stops at its first direct child of a higher order,
    // or at the end of the run. Grandchildren are passed over whatever their order, since they
    // belong to the sibling before them.
    int q = p + 1;
    // What follows p with a parent at p or later is below it.
    for (; q < n && placed_[static_cast<std::size_t>(q)].parent >= p; ++q) {
        const Placed& at = placed_[static_cast<std::size_t>(q)];
        if (at.parent == p && at.object->order > o.order) break;
    }
    // Entries at q and later are about to move up by one, so stored indices to them move first.
    // With the root at 0, A at 1 and B at 2, a new child of A goes in at 2 and B becomes 3.
    for (Placed& at : placed_)
        if (at.parent >= q) ++at.parent;
    for (int& h : hits_)
        if (h >= q) ++h;
    placed_.insert(placed_.begin() + q, {&o, p});
    // One less than q, because order_ has no entry for the root.
    order_.insert(order_.begin() + (q - 1), Node(const_cast<Scene*>(this), id));
    checkPlaced();
}

// An object marked for destruction leaves the order with all below it.
void Scene::unplace(const Object& o) {
    namesValid_ = false;
    if (!orderValid_) return;
    const int q = placedAt(o);
    if (q < 0) return;
    const int n = static_cast<int>(placed_.size());
    // The object and its descendants fill [q, end): the run ends at the first entry whose parent
    // comes before q.
    int end = q + 1;
    while (end < n && placed_[static_cast<std::size_t>(end)].parent >= q) ++end;
    for (int i = q; i < end; ++i) {
        const Object* gone = placed_[static_cast<std::size_t>(i)].object;
        if (gone->animator || gone->grid) {
            orderValid_ = false;  // rare: their lists are rebuilt with it
            return;
        }
    }
    const int length = end - q;
    placed_.erase(placed_.begin() + q, placed_.begin() + end);
    order_.erase(order_.begin() + (q - 1), order_.begin() + (end - 1));
    // No remaining entry has a parent inside the removed run, so only indices at or past its end
    // shift.
    for (Placed& at : placed_)
        if (at.parent >= end) at.parent -= length;
    // The removed hits go before the rest shift. With q = 2 and end = 4, a hit at 5 becomes 3,
    // which this test would wrongly take for a removed one if the two steps were swapped.
    std::erase_if(hits_, [&](int h) { return h >= q && h < end; });
    for (int& h : hits_)
        if (h >= end) h -= length;
    checkPlaced();
}

// Debug builds check every change made in place against the whole rebuild.
void Scene::checkPlaced() const {
#ifndef NDEBUG
    // Copies of the lists as edited, taken because ordered() overwrites the members.
    const std::vector<Node> order = order_;
    const std::vector<int> hits = hits_;
    std::vector<std::pair<const Object*, int>> placed;
    for (const Placed& at : placed_) placed.emplace_back(at.object, at.parent);
    orderValid_ = false;
    ordered();
    assert(order == order_ && hits == hits_);
    for (std::size_t i = 0; i < placed.size(); ++i)
        assert(placed[i].first == placed_[i].object && placed[i].second == placed_[i].parent);
#endif
}

std::vector<Node> Scene::drawOrder() const {
    return ordered();
}

// In draw order, hidden objects included. `out` is cleared rather than replaced, so a caller can
// reuse its storage from frame to frame.
void Scene::animatedInto(std::vector<Node>& out) const {
    ordered();
    out.clear();
    for (ObjectId id : animated_) out.emplace_back(const_cast<Scene*>(this), id);
}

Node Scene::hitTest(Vec2 p) const {
    ordered();
    // Later in draw order is on top: the first hit from the end is the one.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        const Object* o = placed_[static_cast<std::size_t>(*it)].object;
        // A disabled or hidden element does not block: the search goes on to what lies beneath it.
        if (!o->hit->enabled) continue;
        // Shown with every parent, and the world position: one walk up the
        // tree, the root included.
        bool shown = true;
        Vec2 world;
        float scale = o->scale;  // of this object's own units
        for (int i = *it; i >= 0; i = placed_[static_cast<std::size_t>(i)].parent) {
            const Object* at = placed_[static_cast<std::size_t>(i)].object;
            if (!at->shown) {
                shown = false;
                break;
            }
            // An object's own scale does not move it; each parent's scale applies to what has been
            // summed below it.
            world = at->local + world * (at == o ? 1.f : at->scale);
            if (at != o) scale *= at->scale;
        }
        if (!shown) continue;
        // From the pivot's position to the rectangle's centre. With pivot x 0, width 100 and scale
        // 2, the centre lies 100 to the right.
        Vec2 c{world.x + (0.5f - o->pivot.x) * o->size.x * scale,
               world.y + (0.5f - o->pivot.y) * o->size.y * scale};
        // The hit area is in the object's own units and centred on its rectangle, whatever the
        // pivot.
        float w = o->hit->w * scale, h = o->hit->h * scale;
        Rect box{c.x - w / 2.f, c.y - h / 2.f, w, h};
        if (box.contains(p)) return order_[static_cast<std::size_t>(*it - 1)];
    }
    return {};
}

// Fills in the scene, the engine and the object before the component can run; awake() and start()
// come later, from the pending passes. `type` is the key componentOn() compares.
void Scene::attach(Node node, std::unique_ptr<Component> c, std::type_index type) {
    assert(resolve(node.id()) && "attaching a component to a dead object");
    c->scene_ = this;
    c->engine_ = engine_;
    c->object_ = node.id();
    components_.push_back(ComponentEntry{std::move(c), type});
}

// Matches the exact type given to attach(), not a base class; of several on one object the first
// attached is returned.
Component* Scene::componentOn(ObjectId id, std::type_index type) const {
    for (const ComponentEntry& e : components_) {
        if (e.type == type && e.component->object_ == id) return e.component.get();
    }
    return nullptr;
}

void Scene::awakePending() {
    // Index loop: awake() may create further components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (components_[i].awoken || !alive(components_[i].component->object_)) continue;
        // Set before the call, because awake() may instantiate a prefab, which enters this
        // function again and would otherwise awake the same component twice.
        components_[i].awoken = true;
        components_[i].component->awake();
    }
}

// The size is read anew on each turn, so components attached by a start() are started in this same
// pass. One that no instantiate() has awoken is awoken here first.
void Scene::startPending(Prefs* steps) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (components_[i].started || !alive(components_[i].component->object_)) continue;
        if (!components_[i].awoken) {
            components_[i].awoken = true;
            components_[i].component->awake();
        }
        components_[i].started = true;
        // What one start() writes to the store lands together; a null `steps` opens no step.
        PrefsStep step(steps);
        components_[i].component->start();
    }
}

void Scene::updateComponents(Prefs* steps) {
    // Components created during this pass wait for the next frame's start.
    std::size_t count = components_.size();
    // The count holds because destroy() only marks: entries leave components_ in destroyNow(), so
    // flush() must not run during this pass.
    for (std::size_t i = 0; i < count; ++i) {
        ComponentEntry& e = components_[i];
        const Object* o = resolve(e.component->object_);
        if (!e.started || !o || o->dying) continue;
        PrefsStep step(steps);
        // The entry `e` must not be used after this call: update() may attach a component, and the
        // vector may then move its entries.
        e.component->update();
    }
}

// Passes over the same components as updateComponents(), but opens no store step around the calls.
void Scene::lookComponents() {
    std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        ComponentEntry& e = components_[i];
        const Object* o = resolve(e.component->object_);
        if (!e.started || !o || o->dying) continue;
        e.component->lookUpdate();
    }
}

bool Scene::componentMoving() const {
    for (const ComponentEntry& e : components_) {
        const Object* o = resolve(e.component->object_);
        if (e.started && o && !o->dying && e.component->moving()) return true;
    }
    return false;
}

// Removes a subtree from the bottom up. An id that no longer resolves is skipped, which covers an
// object marked on its own whose parent was removed earlier in the same flush.
void Scene::destroyNow(ObjectId id, const std::function<void(ObjectId)>& onDestroyed) {
    Object* o = resolve(id);
    if (!o) return;
    // A copy, since each child erases itself from this object's list as it goes.
    std::vector<ObjectId> kids = o->children;
    for (ObjectId k : kids) destroyNow(k, onDestroyed);
    if (Object* p = resolve(o->parent)) {
        std::erase(p->children, id);
    }
    std::erase_if(components_,
                  [id](const ComponentEntry& e) { return e.component->object_ == id; });
    // At this point the components are gone but the id still resolves, so the callback can still
    // look the object up.
    if (onDestroyed) onDestroyed(id);
    // The draw order has no place for it: it left when it was marked, or
    // with the object above it that was.
    o->live = false;
    o->children.clear();
    freeSlots_.push_back(id.index);
}

void Scene::flush(const std::function<void(ObjectId)>& onDestroyed) {
    std::vector<ObjectId> pending;
    // Taken out first, so an object marked by a callback during the loop waits for the next flush
    // instead of changing the list being walked.
    pending.swap(pendingDestroy_);
    for (ObjectId id : pending) destroyNow(id, onDestroyed);
}

// Grids come in draw order, a parent before what is below it, so a grid that is itself a cell of
// another has its new size before it places its own cells.
void Scene::layout() {
    ordered();
    for (ObjectId id : grids_) {
        const Node n(this, id);
        const Object* o = resolve(id);
        if (!n.visible()) continue;
        const GridElement g = *o->grid;
        // Also keeps the divisions below from a zero cell size.
        if (g.cellW <= 0.f || g.cellH <= 0.f) continue;
        std::vector<ObjectId>& cells = cells_;
        cells.clear();
        // Cells follow the child list, not the children's `order`; hidden ones leave no gap.
        for (ObjectId k : o->children) {
            const Object* c = resolve(k);
            if (c && c->shown && !c->dying) cells.push_back(k);
        }
        if (cells.empty()) continue;
        // A tiny tolerance keeps n cells of width W/n on one row.
        int columns = std::max(1, static_cast<int>(std::floor(o->size.x / g.cellW + 1e-3f)));
        // The columns and rows really filled: with room for 3 columns, 2 cells use 2 columns and 1
        // row, and 4 cells use 3 columns and 2 rows.
        int used = std::min<int>(columns, static_cast<int>(cells.size()));
        int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
        // Corner of the rectangle relative to the grid object's position.
        float left = -o->pivot.x * o->size.x;
        float top = (1.f - o->pivot.y) * o->size.y;
        // Centres the block as a whole, so a short last row still begins at the block's left edge.
        // For a 300 x 200 grid with pivot 0.5 and two 100 x 100 cells, left goes from -150 to -100
        // and top from 100 to 50, which places centred pivots at (-50, 0) and (50, 0).
        if (g.align == GridAlign::Center) {
            left += (o->size.x - used * g.cellW) / 2.f;
            top -= (o->size.y - rows * g.cellH) / 2.f;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Object* c = resolve(cells[i]);
            int col = static_cast<int>(i) % columns;
            int row = static_cast<int>(i) / columns;
            // The child's own size and position are overwritten on each layout; its pivot is kept
            // and allowed for.
            c->size = {g.cellW, g.cellH};
            c->local = {left + col * g.cellW + c->pivot.x * g.cellW,
                        top - (row + 1) * g.cellH + c->pivot.y * g.cellH};
        }
    }
}

// Counts the root, and marked objects until flush() removes them.
std::size_t Scene::liveObjects() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& o) { return o->live; }));
}

// ---- Node ---------------------------------------------------------------------------------------

#define NODE_OBJECT_OR(fallback)                                \
    Scene::Object* o = scene_ ? scene_->resolve(id_) : nullptr; \
    if (!o) return fallback

// Stays true for an object marked for destruction until flush(); destroyed() tells of the mark.
bool Node::valid() const {
    return scene_ && scene_->resolve(id_);
}

std::string Node::name() const {
    // Declares `o` for the rest of the method. Through an empty or stale handle a getter returns
    // the fallback given here and a setter does nothing.
    NODE_OBJECT_OR({});
    return o->name;
}

std::string Node::tag() const {
    NODE_OBJECT_OR({});
    return o->tag;
}

void Node::setTag(std::string_view tag) {
    NODE_OBJECT_OR();
    o->tag = std::string(tag);
}

Node Node::parent() const {
    NODE_OBJECT_OR({});
    return scene_->resolve(o->parent) ? Node(scene_, o->parent) : Node{};
}

// In child-list order, not draw order. The result is a copy, so the caller may destroy or move the
// children while going through it.
std::vector<Node> Node::children() const {
    NODE_OBJECT_OR({});
    std::vector<Node> out;
    for (ObjectId k : o->children) {
        const Scene::Object* c = scene_->resolve(k);
        if (c && !c->dying) out.emplace_back(scene_, k);
    }
    return out;
}

// Walks the ids and compares the names in place: letters, slots and panels
// are looked up this way every frame.
Node Node::child(std::string_view path) const {
    NODE_OBJECT_OR({});
    ObjectId at = id_;
    // Takes one name per turn: "A/B" finds the first child A, then the first B below it, without
    // trying a second A. An empty path gives the object itself.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        ObjectId next;
        for (ObjectId k : scene_->resolve(at)->children) {
            const Scene::Object* c = scene_->resolve(k);
            if (c && !c->dying && c->name == part) {
                next = k;
                break;
            }
        }
        if (next.generation == 0) return {};
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return Node(scene_, at);
}

std::string Node::path() const {
    NODE_OBJECT_OR({});
    std::string p = o->name;
    // Stops before the root, so the result starts below it, as findPath() expects: C below B below
    // A gives "A/B/C".
    for (Node at = parent(); at && at.parent(); at = at.parent()) p = at.name() + "/" + p;
    return p;
}

// The local position is kept, so the object moves on the canvas if the new parent lies elsewhere
// or has another scale. Giving the current parent again makes the object the last of its siblings.
void Node::setParent(Node parent) {
    NODE_OBJECT_OR();
    Scene::Object* np = scene_->resolve(parent.id_);
    if (!np || parent.id_ == id_) return;
    if (Scene::Object* op = scene_->resolve(o->parent)) std::erase(op->children, id_);
    o->parent = parent.id_;
    np->children.push_back(id_);
    scene_->treeChanged();
}

bool Node::shown() const {
    NODE_OBJECT_OR(false);
    return o->shown;
}

// The draw order keeps hidden objects, so it needs no rebuild; its readers check visibility
// themselves.
void Node::setShown(bool shown) {
    NODE_OBJECT_OR();
    o->shown = shown;
}

// The walks up the tree below go through the objects themselves: they run
// for many objects every frame.
bool Node::visible() const {
    NODE_OBJECT_OR(false);
    for (const Scene::Object* at = o; at; at = scene_->resolve(at->parent)) {
        if (!at->shown) return false;
    }
    return true;
}

Vec2 Node::localPosition() const {
    NODE_OBJECT_OR({});
    return o->local;
}

void Node::setLocalPosition(Vec2 p) {
    NODE_OBJECT_OR();
    o->local = p;
}

Vec2 Node::worldPosition() const {
    NODE_OBJECT_OR({});
    // Each parent's scale applies to the positions of what is below it.
    Vec2 p = o->local;
    for (const Scene::Object* at = scene_->resolve(o->parent); at; at = scene_->resolve(at->parent))
        p = at->local + p * at->scale;
    return p;
}

// The inverse of worldPosition(): with a parent at x = 100 and scale 2, a world x of 120 is stored
// as 10. A parent scale of zero or less is not divided by; the plain difference is stored.
void Node::setWorldPosition(Vec2 p) {
    NODE_OBJECT_OR();
    Node up = parent();
    if (!up) {
        o->local = p;
        return;
    }
    float k = up.worldScale();
    o->local = k > 0.f ? (p - up.worldPosition()) * (1.f / k) : p - up.worldPosition();
}

float Node::scale() const {
    NODE_OBJECT_OR(1.f);
    return o->scale;
}

void Node::setScale(float scale) {
    NODE_OBJECT_OR();
    o->scale = scale;
}

Vec2 Node::drawOffset() const {
    NODE_OBJECT_OR({});
    return o->drawOffset;
}

void Node::setDrawOffset(Vec2 offset) {
    NODE_OBJECT_OR();
    o->drawOffset = offset;
}

float Node::drawScale() const {
    NODE_OBJECT_OR(1.f);
    return o->drawScale;
}

void Node::setDrawScale(float scale) {
    NODE_OBJECT_OR();
    o->drawScale = scale;
}

float Node::drawAlpha() const {
    NODE_OBJECT_OR(1.f);
    return o->drawAlpha;
}

void Node::setDrawAlpha(float alpha) {
    NODE_OBJECT_OR();
    o->drawAlpha = alpha;
}

float Node::drawShade() const {
    NODE_OBJECT_OR(1.f);
    return o->drawShade;
}

void Node::setDrawShade(float shade) {
    NODE_OBJECT_OR();
    o->drawShade = shade;
}

// Folds over the object itself and then each parent up to the root. An empty or stale handle gives
// back the starting value.
template <class T, class Fold>
T Node::foldUp(T value, Fold fold) const {
    NODE_OBJECT_OR(value);
    for (const Scene::Object* at = o; at; at = scene_->resolve(at->parent))
        value = fold(value, *at);
    return value;
}

float Node::drawnScale() const {
    return foldUp(1.f, [](float k, const Scene::Object& at) { return k * at.drawScale; });
}

float Node::drawnShade() const {
    return foldUp(1.f, [](float k, const Scene::Object& at) { return k * at.drawShade; });
}

// Each draw scale on the way up grows or shrinks what is below it about the
// centre where that object is itself drawn.
Rect Node::drawnRect() const {
    Rect r = worldRect();
    const Vec2 moved = drawnOffset();
    r.left += moved.x;
    r.bottom += moved.y;
    // Goes from the object outwards. Each centre leaves out the draw scales above it, because the
    // later turns apply those. With left 0, width 100 and a draw scale of 2, the centre is 50, so
    // left becomes -50 and width 200.
    for (Node at = *this; at; at = at.parent()) {
        const float k = at.drawScale();
        if (k == 1.f) continue;
        const Vec2 c = at.worldRect().center() + at.drawnOffset();
        r.left = c.x + (r.left - c.x) * k;
        r.bottom = c.y + (r.bottom - c.y) * k;
        r.width *= k;
        r.height *= k;
    }
    return r;
}

// Offsets add up unscaled, so each is in canvas units whatever the scales above it.
Vec2 Node::drawnOffset() const {
    return foldUp(Vec2{}, [](Vec2 d, const Scene::Object& at) { return d + at.drawOffset; });
}

float Node::worldScale() const {
    return foldUp(1.f, [](float k, const Scene::Object& at) { return k * at.scale; });
}

Vec2 Node::size() const {
    NODE_OBJECT_OR({});
    return o->size;
}

void Node::setSize(Vec2 size) {
    NODE_OBJECT_OR();
    o->size = size;
}

Vec2 Node::pivot() const {
    NODE_OBJECT_OR({});
    return o->pivot;
}

void Node::setPivot(Vec2 pivot) {
    NODE_OBJECT_OR();
    o->pivot = pivot;
}

// Includes the object's own scale in the size, though not in the position.
Rect Node::worldRect() const {
    NODE_OBJECT_OR({});
    Vec2 p = worldPosition();
    Vec2 size = o->size * worldScale();
    return {p.x - o->pivot.x * size.x, p.y - o->pivot.y * size.y, size.x, size.y};
}

int Node::order() const {
    NODE_OBJECT_OR(0);
    return o->order;
}

void Node::setOrder(int order) {
    NODE_OBJECT_OR();
    // Setting the same order again, even every frame, costs no rebuild.
    if (o->order == order) return;
    o->order = order;
    scene_->treeChanged();
}

// This and the getters below return a pointer into the object, or null when it has no such
// element. It must not be kept past the flush() that removes the object, as the slot may then
// serve another.
ImageElement* Node::image() const {
    NODE_OBJECT_OR(nullptr);
    return o->image ? &*o->image : nullptr;
}
TextElement* Node::text() const {
    NODE_OBJECT_OR(nullptr);
    return o->text ? &*o->text : nullptr;
}
GridElement* Node::grid() const {
    NODE_OBJECT_OR(nullptr);
    return o->grid ? &*o->grid : nullptr;
}
HitElement* Node::hit() const {
    NODE_OBJECT_OR(nullptr);
    return o->hit ? &*o->hit : nullptr;
}
AnimatorElement* Node::animator() const {
    NODE_OBJECT_OR(nullptr);
    return o->animator ? &*o->animator : nullptr;
}
ButtonElement* Node::button() const {
    NODE_OBJECT_OR(nullptr);
    return o->button ? &*o->button : nullptr;
}

namespace {

// What an element added through an empty handle goes into: written, then
// forgotten at the next such call, like every other operation on it.
template <class Element>
Element& nowhere(Element element) {
    static Element sink;
    sink = std::move(element);
    return sink;
}

}  // namespace

ImageElement& Node::addImage(ImageElement image) {
    NODE_OBJECT_OR(nowhere(std::move(image)));
    // Replaces an image already there. Images and texts are in none of the lists ordered()
    // gathers, so the tree need not be told.
    return o->image.emplace(std::move(image));
}
TextElement& Node::addText(TextElement text) {
    NODE_OBJECT_OR(nowhere(std::move(text)));
    return o->text.emplace(std::move(text));
}
GridElement& Node::addGrid(GridElement grid) {
    NODE_OBJECT_OR(nowhere(grid));
    // Replacing a grid leaves the list of grids as it is; only a first one changes it.
    if (!o->grid) scene_->treeChanged();
    return o->grid.emplace(grid);
}
HitElement& Node::addHit(HitElement hit) {
    NODE_OBJECT_OR(nowhere(hit));
    // With neither side given, the area takes the object's size as it is now; a later setSize()
    // does not change it.
    if (hit.w <= 0.f && hit.h <= 0.f) {
        hit.w = o->size.x;
        hit.h = o->size.y;
    }
    if (!o->hit) scene_->treeChanged();  // the hit test walks only the objects with one
    return o->hit.emplace(hit);
}
AnimatorElement& Node::addAnimator(AnimatorElement animator) {
    NODE_OBJECT_OR(nowhere(std::move(animator)));
    if (!o->animator) scene_->treeChanged();
    return o->animator.emplace(std::move(animator));
}
ButtonElement& Node::addButton(std::string operation, std::function<void()> action) {
    // The moves in the fallback run only when it is returned, so both arguments are still whole
    // below.
    NODE_OBJECT_OR(nowhere(ButtonElement{std::move(operation), std::move(action)}));
    // A button needs a hit area to be found by hitTest(); one added earlier keeps its size.
    if (!o->hit) addHit();
    return o->button.emplace(ButtonElement{std::move(operation), std::move(action)});
}

void Node::setText(std::string_view text) const {
    if (TextElement* t = this->text()) t->text = std::string(text);
}

std::string Node::getText() const {
    const TextElement* t = text();
    return t ? t->text : std::string{};
}

void Node::setHitEnabled(bool enabled) const {
    if (HitElement* h = hit()) h->enabled = enabled;
}

bool Node::hitEnabled() const {
    const HitElement* h = hit();
    return h && h->enabled;
}

void Node::setAnimatorEnabled(bool enabled) const {
    AnimatorElement* a = animator();
    // Enabling an animator that already runs must not rewind it. A real switch to enabled restarts
    // the first state, while disabling leaves state and time where they stand.
    if (!a || a->enabled == enabled) return;
    a->enabled = enabled;
    if (enabled) {
        a->current = 0;
        a->time = 0.f;
    }
}

// Jumps to the first state named like the trigger and restarts it, even if it is the current one.
// An unknown trigger changes nothing.
void Node::fireTrigger(std::string_view trigger) const {
    AnimatorElement* a = animator();
    if (!a || !a->enabled) return;
    for (std::size_t i = 0; i < a->states.size(); ++i) {
        if (a->states[i].name == trigger) {
            a->current = i;
            a->time = 0.f;
            return;
        }
    }
}

float Node::animatorStateLength() const {
    const AnimatorElement* a = animator();
    if (!a || a->states.empty()) return 0.f;
    return a->states[a->current].length;
}

// Searches depth first, beginning with the object itself, through children() and so in child-list
// order; hidden objects count.
static Node findBelow(Node n, bool (*has)(const Node&)) {
    if (!n) return {};
    if (has(n)) return n;
    for (const Node& c : n.children()) {
        if (Node f = findBelow(c, has)) return f;
    }
    return {};
}

Node Node::findWithImage() const {
    return findBelow(*this, [](const Node& n) { return n.image() != nullptr; });
}
Node Node::findWithText() const {
    return findBelow(*this, [](const Node& n) { return n.text() != nullptr; });
}
Node Node::findWithHit() const {
    return findBelow(*this, [](const Node& n) { return n.hit() != nullptr; });
}

void Node::destroy() const {
    NODE_OBJECT_OR();
    if (o->dying) return;
    // The mark comes before unplace(), whose debug rebuild leaves out marked objects and must
    // agree with the edited order.
    o->dying = true;
    scene_->pendingDestroy_.push_back(id_);
    scene_->unplace(*o);
}

// Tells of the object's own mark: one that is merely below a marked object reads false until
// flush() removes it.
bool Node::destroyed() const {
    NODE_OBJECT_OR(true);
    return o->dying;
}

#undef NODE_OBJECT_OR

}  // namespace platform
