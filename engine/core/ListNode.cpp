/*
 * Pushes intrusive nodes at a list's front and unlinks them; the Linked byte makes unlinking a
 * node twice a no-op.
 */
#include "engine/core/ListNode.h"

void ListNode_PushFront(ListNode* node, void* owner, ListNode** ppHead) {
  node->pOwner = owner;
  node->Linked = 1;
  node->pPrevious = nullptr;
  node->pNext = *ppHead;
  if (*ppHead) (*ppHead)->pPrevious = node;
  *ppHead = node;
}

void ListNode_Unlink(ListNode* node, ListNode** ppHead) {
  if (!node->Linked) return;
  node->Linked = 0;
  // The head has no previous node, so the head pointer itself moves on to the next node.
  if (*ppHead == node) {
    *ppHead = node->pNext;
  } else if (node->pPrevious) {
    node->pPrevious->pNext = node->pNext;
  }
  if (node->pNext) node->pNext->pPrevious = node->pPrevious;
  node->pPrevious = nullptr;
  node->pNext = nullptr;
}
