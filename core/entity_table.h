#pragma once
#include <array>
#include <memory>

// A fixed table of owning slots. `count` is one past the highest slot filled so far:
// filling slot i raises it to i + 1, emptying a slot recomputes it from the slots still
// filled. Every per-frame loop runs over 0..count-1 and skips empty slots.
template <class T, int N>
struct EntityTable {
    static constexpr int kCapacity = N;
    std::array<std::unique_ptr<T>, N> slots;
    int count = 0;

    // The entity in `slot`, or null for an empty slot or any index outside the table.
    T* At(int slot) const { return slot >= 0 && slot < N ? slots[slot].get() : nullptr; }

    // Lowest empty slot, -1 when all are taken.
    int FreeSlot() const {
        for (int i = 0; i < N; ++i)
            if (!slots[i]) return i;
        return -1;
    }

    // Puts `entity` in the lowest free slot; returns the slot or -1 when the table is full
    // (the entity is then dropped).
    int Add(std::unique_ptr<T> entity) {
        int slot = FreeSlot();
        if (slot < 0) return -1;
        Put(slot, std::move(entity));
        return slot;
    }

    void Put(int slot, std::unique_ptr<T> entity) {
        slots[slot] = std::move(entity);
        if (slot >= count) count = slot + 1;
    }

    // Takes the entity out of its slot (the caller releases and frees it) and recounts.
    std::unique_ptr<T> Take(int slot) {
        if (slot < 0 || slot >= N) return nullptr;
        std::unique_ptr<T> taken = std::move(slots[slot]);
        Recount();
        return taken;
    }

    void Recount() {
        count = 0;
        for (int i = N - 1; i >= 0; --i)
            if (slots[i]) { count = i + 1; break; }
    }
};
