#pragma once
// Names of data files grouped by kind ("sound", "texture", "model", "particle", "obstacle", "landtype").
// A level carries one such list of what it needs, stored in its file, so that a level whose files are
// missing is refused with the list of what is missing instead of failing halfway through loading.
//
// Kinds and names keep the order in which they were added and are compared byte for byte. Built through
// AddKind and Add, kinds are unique and names are unique within a kind; a list read from a file holds what
// the file holds.
#include <iosfwd>
#include <string>
#include <vector>

class CResourceList {
 public:
  struct Kind {
    std::string kind;
    std::vector<std::string> names;
    bool operator==(const Kind&) const = default;
  };

  // Appends an empty kind unless one of that name exists.
  void AddKind(const std::string& kind);
  // Appends the name under the kind (made when missing) unless the kind holds it already.
  void Add(const std::string& kind, const std::string& name);
  // The kind's names, or null when the list has no such kind.
  std::vector<std::string>* GetKind(const std::string& kind);
  const std::vector<std::string>* GetKind(const std::string& kind) const;
  // Erases the name from the kind when both exist.
  void Remove(const std::string& kind, const std::string& name);
  void Clear() { kinds_.clear(); }
  // Add of every kind and name of the other list, in its order.
  void Merge(const CResourceList& other);
  // Remove of every kind and name of the other list.
  void RemoveAll(const CResourceList& other);
  // Whether `required` holds more kinds than this list, a kind this list lacks (even an empty one), or a
  // name this list lacks under the same kind.
  bool LacksAnyOf(const CResourceList& required) const;
  // For every kind that has names: separator, kind, " resources:", separator, then each name followed by
  // the separator; kinds and names as ReadableText shows them.
  std::string Describe(const std::string& separator) const;

  // The stored block: int16 kind count, then per kind its name (NUL-terminated), an int16 name count and
  // the names (NUL-terminated). False, with nothing written, for a list the block cannot hold (more than
  // 32767 kinds or names of one kind, a NUL byte inside a kind or a name); false also when the stream fails.
  bool Write(std::ostream& out) const;
  // Replaces the list with the block read, or leaves it unchanged and answers false when the block is cut
  // short or holds a negative count or more entries than the bytes left could hold.
  bool Read(std::istream& in);

  const std::vector<Kind>& Kinds() const { return kinds_; }
  bool operator==(const CResourceList&) const = default;

 private:
  Kind* FindKind(const std::string& kind);
  const Kind* FindKind(const std::string& kind) const;

  std::vector<Kind> kinds_;
};

// Empties the list and adds the six kinds, in the order sound, texture, model, particle, obstacle, landtype.
void InitResourceKinds(CResourceList& list);
