#include "CLoadRowDigest.h"

namespace tavo {
namespace {

constexpr std::uint64_t kOffset = 14695981039346656037ULL;
constexpr std::uint64_t kPrime = 1099511628211ULL;

/// FNV-1a over `size` bytes, on from `hash`.
std::uint64_t Mix(std::uint64_t hash, const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

std::uint64_t MixNumber(std::uint64_t hash, std::uint64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return Mix(hash, bytes, sizeof bytes);
}

/// Spreads every bit of the row's hash over all 64 (splitmix64's finish),
/// so that the sum and the exclusive or of many rows stay apart.
std::uint64_t Finish(std::uint64_t hash) {
    hash ^= hash >> 30;
    hash *= 0xbf58476d1ce4e5b9ULL;
    hash ^= hash >> 27;
    hash *= 0x94d049bb133111ebULL;
    return hash ^ (hash >> 31);
}

}  // namespace

void CLoadRowDigest::Add(const std::vector<FieldText>& row) {
    std::uint64_t hash = MixNumber(kOffset, row.size());
    for (const FieldText& field : row) {
        // NULL and an empty text differ; each text carries its length, so
        // that no two rows run together into the same bytes.
        if (!field) {
            hash = MixNumber(hash, ~std::uint64_t{0});
            continue;
        }
        hash = MixNumber(hash, field->size());
        hash = Mix(hash, reinterpret_cast<const unsigned char*>(field->data()), field->size());
    }
    hash = Finish(hash);
    ++rows_;
    sum_ += hash;
    xor_ ^= hash;
}

}  // namespace tavo
