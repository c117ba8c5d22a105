// Small helpers for the singly linked lists of the core: every list is a head pointer to
// records with a `next` member, and owns its records.
#pragma once

#include <cstddef>

// Calls f(record) for each record of the list, in order. f may not unlink the record.
template <class T, class F>
void ForEachInList(T* head, F&& f) {
  for (T* r = head; r != nullptr; r = r->next) f(r);
}

template <class T>
T* LastInList(T* head) {
  if (head == nullptr) return nullptr;
  while (head->next != nullptr) head = head->next;
  return head;
}

template <class T>
std::size_t ListLength(const T* head) {
  std::size_t n = 0;
  for (; head != nullptr; head = head->next) ++n;
  return n;
}

// Appends record (and whatever follows it) at the end of the list.
template <class T>
void AppendToList(T*& head, T* record) {
  if (head == nullptr) head = record;
  else LastInList(head)->next = record;
}

// Cuts the list after tail (the whole list when tail is null, as for a list that was empty)
// and returns what followed it: undoes AppendToList onto a list whose last record was tail.
template <class T>
T* CutAfter(T*& head, T* tail) {
  T*& link = tail != nullptr ? tail->next : head;
  T* rest = link;
  link = nullptr;
  return rest;
}

// Unlinks record from the list without freeing it; returns 1 when it was found.
template <class T>
int UnlinkFromList(T*& head, T* record) {
  for (T** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      record->next = nullptr;
      return 1;
    }
  }
  return 0;
}

// Frees every record of the list with delete; head becomes nullptr. Lists whose records own
// further lists give their own free function that calls this after freeing those.
template <class T>
void FreeList(T*& head) {
  while (head != nullptr) {
    T* next = head->next;
    delete head;
    head = next;
  }
}

// Position of record in the list (0-based), or -1.
template <class T>
int IndexInList(const T* head, const T* record) {
  int i = 0;
  for (; head != nullptr; head = head->next, ++i)
    if (head == record) return i;
  return -1;
}

// The record at position index, or nullptr.
template <class T>
T* NthInList(T* head, int index) {
  if (index < 0) return nullptr;
  for (; head != nullptr && index > 0; head = head->next) --index;
  return head;
}

// A list built at its tail that owns its records until Take. Memory that runs out part way
// through building it (std::bad_alloc) frees the records added so far, with delete, rather
// than leaking them.
template <class T>
class TListBuilder {
 public:
  TListBuilder() = default;
  // Takes over a whole list; records added later follow its last one.
  explicit TListBuilder(T* list) { Append(list); }
  TListBuilder(const TListBuilder&) = delete;
  TListBuilder& operator=(const TListBuilder&) = delete;
  ~TListBuilder() { FreeList(head_); }
  // Links one record at the tail (its next is cleared).
  T* Add(T* record) {
    record->next = nullptr;
    *link_ = record;
    link_ = &record->next;
    return record;
  }
  // Links a whole list at the tail.
  void Append(T* list) {
    *link_ = list;
    while (*link_ != nullptr) link_ = &(*link_)->next;
  }
  T* Head() const { return head_; }
  // The list, which the caller now owns; the builder is empty again.
  T* Take() {
    T* head = head_;
    head_ = nullptr;
    link_ = &head_;
    return head;
  }

 private:
  T* head_ = nullptr;
  T** link_ = &head_;
};

// Frees, on every way out of its scope, the list that a head variable names by then (the
// variable may change meanwhile, as functions that take a head by reference move it), so
// that memory running out part way leaks none of it.
template <class T>
class TListGuard {
 public:
  explicit TListGuard(T*& head) : head_(head) {}
  TListGuard(const TListGuard&) = delete;
  TListGuard& operator=(const TListGuard&) = delete;
  ~TListGuard() { FreeList(head_); }

 private:
  T*& head_;
};
