// Intrusive doubly linked list node: the engine's lists of modified CPU surfaces and collision
// shapes, a surface's height-field shapes, a shape's bodies and a body's following instances.
#pragma once

struct ListNode {
  ListNode* pPrevious = nullptr;
  ListNode* pNext = nullptr;
  void* pOwner = nullptr;   // the record this node belongs to
  unsigned char Linked = 0;
};

// Pushes node (owned by owner) at the front of the list whose head is *ppHead.
void ListNode_PushFront(ListNode* node, void* owner, ListNode** ppHead);
// Takes node out of the list whose head is *ppHead; nothing for a node that is not linked.
void ListNode_Unlink(ListNode* node, ListNode** ppHead);
