#pragma once
// A list value whose copies share storage until one of them changes.
//
// The document keeps up to 300 undo snapshots of drawings with 100,000 and
// more objects; copying a plain vector per snapshot would copy every object.
// SharedList is a counted B+-tree of immutable nodes: a copy shares the root,
// and a change copies only the path from the root to the changed leaf (a few
// hundred bytes), so a snapshot costs what its step changed. Elements sit
// behind their own shared pointers, so copying a leaf never copies elements.
//
//   SharedList<int> a{1, 2, 3};
//   SharedList<int> b = a;   // shares every node
//   b.set(1, 20);            // copies one leaf and the root; a is unchanged
//
// A list that owns a node alone changes it in place, so building a list by
// appending is linear. Equality compares values element by element, exactly
// like a vector (a NaN inside makes a list unequal to itself); sameAs skips
// shared subtrees and is the cheap test of "did anything change".
//
// References returned by operator[] and mut() stay valid until the list is
// next changed; like vector iterators, they must not be held across edits.

#include "engine/Math/Hash.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zorva {

template <class T>
class SharedList {
    static constexpr std::size_t kFan = 16;     // most items or children in one node
    static constexpr int kMaxHeight = 24;       // far beyond any list that fits in memory

    struct Node;
    using NodePtr = std::shared_ptr<const Node>;
    using ItemPtr = std::shared_ptr<const T>;

    struct Node {
        std::size_t count = 0;  // elements below this node
        bool leaf = true;
        std::vector<ItemPtr> items;     // leaf nodes
        std::vector<NodePtr> children;  // inner nodes
    };

public:
    using value_type = T;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;

        reference operator*() const { return *top().node->items[top().index]; }
        pointer operator->() const { return top().node->items[top().index].get(); }

        const_iterator& operator++() {
            Frame& leaf = stack_[depth_ - 1];
            if (++leaf.index < leaf.node->items.size()) return *this;
            // Climb to the first ancestor with a next child, then go down its left edge.
            --depth_;
            while (depth_ > 0) {
                Frame& f = stack_[depth_ - 1];
                if (++f.index < f.node->children.size()) {
                    descend(f.node->children[f.index].get());
                    return *this;
                }
                --depth_;
            }
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }

        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            if (a.depth_ != b.depth_) return false;
            if (a.depth_ == 0) return true;
            return a.top().node == b.top().node && a.top().index == b.top().index;
        }

    private:
        friend class SharedList;
        struct Frame {
            const Node* node = nullptr;
            std::size_t index = 0;
        };

        explicit const_iterator(const Node* root) {
            if (root && root->count > 0) descend(root);
        }
        const Frame& top() const { return stack_[depth_ - 1]; }
        // Pushes the left edge from `node` down to its first non-empty leaf.
        void descend(const Node* node) {
            while (true) {
                stack_[depth_++] = Frame{node, 0};
                if (node->leaf) return;
                node = node->children[0].get();
            }
        }

        std::array<Frame, kMaxHeight> stack_{};
        int depth_ = 0;
    };
    using iterator = const_iterator;

    SharedList() = default;
    SharedList(std::initializer_list<T> values) {
        std::vector<ItemPtr> items;
        items.reserve(values.size());
        for (const auto& v : values) items.push_back(std::make_shared<T>(v));
        root_ = build(std::move(items));
    }
    explicit SharedList(std::vector<T> values) {
        std::vector<ItemPtr> items;
        items.reserve(values.size());
        for (auto& v : values) items.push_back(std::make_shared<T>(std::move(v)));
        root_ = build(std::move(items));
    }

    size_type size() const { return root_ ? root_->count : 0; }
    bool empty() const { return size() == 0; }

    const_iterator begin() const { return const_iterator(root_.get()); }
    const_iterator end() const { return const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    const T& operator[](size_type i) const { return *itemAt(i); }
    const T& at(size_type i) const {
        if (i >= size()) throw std::out_of_range("SharedList index out of range");
        return *itemAt(i);
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }

    void push_back(T value) { insert(size(), std::move(value)); }

    void insert(size_type i, T value) {
        auto item = std::make_shared<T>(std::move(value));
        if (!root_) {
            auto leaf = std::make_shared<Node>();
            leaf->items.push_back(std::move(item));
            leaf->count = 1;
            root_ = std::move(leaf);
            return;
        }
        if (NodePtr right = insertAt(root_, i, std::move(item))) {
            auto top = std::make_shared<Node>();
            top->leaf = false;
            top->count = root_->count + right->count;
            top->children = {root_, std::move(right)};
            root_ = std::move(top);
        }
    }

    void erase(size_type i) {
        eraseAt(root_, i);
        if (root_->count == 0) {
            root_.reset();
            return;
        }
        while (!root_->leaf && root_->children.size() == 1) root_ = root_->children[0];
    }

    // Removes every element for which pred is true, keeping the order of the
    // rest; one pass. Returns how many went. A list from which nothing is
    // removed keeps its storage (and so stays sameAs its copies).
    template <class Pred>
    size_type eraseIf(Pred pred) {
        std::vector<ItemPtr> kept;
        kept.reserve(size());
        forEachItem(root_.get(), [&](const ItemPtr& item) {
            if (!pred(*item)) kept.push_back(item);
        });
        size_type removed = size() - kept.size();
        if (removed > 0) root_ = build(std::move(kept));
        return removed;
    }

    void set(size_type i, T value) { *mutItem(root_, i) = std::make_shared<T>(std::move(value)); }

    // A writable reference to element i, unshared first.
    T& mut(size_type i) {
        ItemPtr& item = *mutItem(root_, i);
        if (item.use_count() != 1) item = std::make_shared<T>(*item);
        return const_cast<T&>(*item);
    }

    void clear() { root_.reset(); }

    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        if (a.size() != b.size()) return false;
        auto i = a.begin();
        for (auto j = b.begin(); j != b.end(); ++i, ++j)
            if (!(*i == *j)) return false;
        return true;
    }

    // Equal contents, testing shared elements by identity and the others with
    // `same`. Subtrees that both lists share are skipped whole.
    template <class Same>
    bool sameAs(const SharedList& other, Same same) const {
        if (root_ == other.root_) return true;
        if (size() != other.size()) return false;
        if (root_ && other.root_ && root_->leaf == other.root_->leaf && sameShape(*root_, *other.root_))
            return sameNodes(*root_, *other.root_, same);
        auto i = begin();
        for (auto j = other.begin(); j != other.end(); ++i, ++j)
            if (&*i != &*j && !same(*i, *j)) return false;
        return true;
    }

    bool sharesStorageWith(const SharedList& other) const { return root_ == other.root_; }

private:
    NodePtr root_;

    static Node& own(NodePtr& p) {
        if (p.use_count() != 1) p = std::make_shared<Node>(*p);
        return const_cast<Node&>(*p);
    }

    const ItemPtr& itemAt(size_type i) const {
        const Node* n = root_.get();
        while (!n->leaf) {
            for (const auto& child : n->children) {
                if (i < child->count) {
                    n = child.get();
                    break;
                }
                i -= child->count;
            }
        }
        return n->items[i];
    }

    static ItemPtr* mutItem(NodePtr& slot, size_type i) {
        Node& n = own(slot);
        if (n.leaf) return &n.items[i];
        for (auto& child : n.children) {
            if (i < child->count) return mutItem(child, i);
            i -= child->count;
        }
        throw std::out_of_range("SharedList index out of range");
    }

    // Inserts at i below slot; returns the right half when the node split.
    static NodePtr insertAt(NodePtr& slot, size_type i, ItemPtr item) {
        Node& n = own(slot);
        n.count += 1;
        if (n.leaf) {
            bool atEnd = i == n.items.size();
            n.items.insert(n.items.begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
            if (n.items.size() <= kFan) return nullptr;
            // Appending keeps the left node full, so a list built by push_back is packed.
            std::size_t keep = atEnd ? kFan : n.items.size() / 2;
            auto right = std::make_shared<Node>();
            right->items.assign(n.items.begin() + static_cast<std::ptrdiff_t>(keep), n.items.end());
            right->count = right->items.size();
            n.items.resize(keep);
            n.count = keep;
            return right;
        }
        std::size_t k = 0;
        for (; k + 1 < n.children.size(); ++k) {
            if (i < n.children[k]->count) break;
            i -= n.children[k]->count;
        }
        bool atEnd = k + 1 == n.children.size();
        NodePtr split = insertAt(n.children[k], i, std::move(item));
        if (!split) return nullptr;
        n.children.insert(n.children.begin() + static_cast<std::ptrdiff_t>(k + 1), std::move(split));
        if (n.children.size() <= kFan) return nullptr;
        std::size_t keep = atEnd ? kFan : n.children.size() / 2;
        auto right = std::make_shared<Node>();
        right->leaf = false;
        right->children.assign(n.children.begin() + static_cast<std::ptrdiff_t>(keep), n.children.end());
        n.children.resize(keep);
        right->count = 0;
        for (const auto& c : right->children) right->count += c->count;
        n.count -= right->count;
        return right;
    }

    static void eraseAt(NodePtr& slot, size_type i) {
        Node& n = own(slot);
        n.count -= 1;
        if (n.leaf) {
            n.items.erase(n.items.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        for (std::size_t k = 0; k < n.children.size(); ++k) {
            if (i < n.children[k]->count) {
                eraseAt(n.children[k], i);
                if (n.children[k]->count == 0) n.children.erase(n.children.begin() + static_cast<std::ptrdiff_t>(k));
                return;
            }
            i -= n.children[k]->count;
        }
    }

    static NodePtr build(std::vector<ItemPtr> items) {
        if (items.empty()) return nullptr;
        std::vector<NodePtr> level;
        level.reserve(items.size() / kFan + 1);
        for (std::size_t i = 0; i < items.size(); i += kFan) {
            auto leaf = std::make_shared<Node>();
            std::size_t end = std::min(items.size(), i + kFan);
            leaf->items.assign(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(i)),
                               std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(end)));
            leaf->count = leaf->items.size();
            level.push_back(std::move(leaf));
        }
        while (level.size() > 1) {
            std::vector<NodePtr> up;
            up.reserve(level.size() / kFan + 1);
            for (std::size_t i = 0; i < level.size(); i += kFan) {
                auto inner = std::make_shared<Node>();
                inner->leaf = false;
                std::size_t end = std::min(level.size(), i + kFan);
                for (std::size_t k = i; k < end; ++k) {
                    inner->count += level[k]->count;
                    inner->children.push_back(std::move(level[k]));
                }
                up.push_back(std::move(inner));
            }
            level = std::move(up);
        }
        return std::move(level.front());
    }

    template <class F>
    static void forEachItem(const Node* n, F&& f) {
        if (!n) return;
        if (n->leaf) {
            for (const auto& item : n->items) f(item);
            return;
        }
        for (const auto& child : n->children) forEachItem(child.get(), f);
    }

    static bool sameShape(const Node& a, const Node& b) {
        return a.count == b.count && (a.leaf ? a.items.size() == b.items.size() : a.children.size() == b.children.size());
    }

    template <class Same>
    static bool sameNodes(const Node& a, const Node& b, Same& same) {
        if (&a == &b) return true;
        if (a.leaf) {
            for (std::size_t k = 0; k < a.items.size(); ++k)
                if (a.items[k] != b.items[k] && !same(*a.items[k], *b.items[k])) return false;
            return true;
        }
        for (std::size_t k = 0; k < a.children.size(); ++k) {
            const Node& ca = *a.children[k];
            const Node& cb = *b.children[k];
            if (&ca == &cb) continue;
            if (ca.leaf == cb.leaf && sameShape(ca, cb)) {
                if (!sameNodes(ca, cb, same)) return false;
            } else {
                // Shapes diverged (an insert or erase split differently): compare element-wise.
                std::vector<const T*> left, right;
                forEachItem(&ca, [&](const ItemPtr& p) { left.push_back(p.get()); });
                forEachItem(&cb, [&](const ItemPtr& p) { right.push_back(p.get()); });
                if (left.size() != right.size()) return false;
                for (std::size_t m = 0; m < left.size(); ++m)
                    if (left[m] != right[m] && !same(*left[m], *right[m])) return false;
            }
        }
        return true;
    }
};

template <class T>
void hashAppend(Hasher& h, const SharedList<T>& list) {
    h.mix(list.size());
    for (const auto& e : list) hashAppend(h, e);
}

}  // namespace zorva
