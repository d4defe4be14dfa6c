// What the main window shares with the views: its two trees, which tree
// is active, where each tree stands (its item last hit and its command
// flags), the current work, the task in hand and the enquiry words. The
// main frame is one (CMainFrame derives from it and makes the windows); the
// views reach the running program's through MainFrameState(), never the
// frame class itself, which sits above them.
#pragma once

#include "app/views/captiontree.h"
#include "app/views/datetree.h"

class CFrameState {
 public:
  virtual ~CFrameState() = default;

  // The two trees, by the numbers the frame has always used for them.
  enum class Tree { kWork = 1, kDate = 2 };

  // Indices of the command-enable flags (one set per tree).
  enum TreeCommand { kNewWork, kRenameWork, kDeleteWork, kNewCompleted, kNewScheduled, kDeleteTask, kTreeCommands };

  // ---- the trees (the frame puts them in its docking panes) ----
  CCaptionTree& WorkTree() { return m_wndWorkTree; }
  CDateTree& DateTree() { return m_wndDateTree; }

  // The tree whose pane is the active pane.
  Tree ActiveTree() const { return m_activeTree; }
  void SetActiveTree(Tree tree) { m_activeTree = tree; }

  // Command-enable flags, one set per tree (TreeCommand), all 0 at start,
  // kept as the selection changes; the work and task commands of the
  // ribbon are enabled by the active tree's set.
  BYTE* WorkTreeFlags() { return m_workPlace.flags; }
  BYTE* DateTreeFlags() { return m_datePlace.flags; }
  BYTE* ActiveTreeFlags() { return m_activeTree == Tree::kDate ? DateTreeFlags() : WorkTreeFlags(); }

  // The tree items last hit in each tree.
  HTREEITEM WorkTreeItem() const { return m_workPlace.hItem; }
  void SetWorkTreeItem(HTREEITEM hItem) { m_workPlace.hItem = hItem; }
  HTREEITEM DateTreeItem() const { return m_datePlace.hItem; }
  void SetDateTreeItem(HTREEITEM hItem) { m_datePlace.hItem = hItem; }

  // ---- what the trees and the forms share ----
  // The task id (absolute item data) of the tree item last clicked or
  // selected, or the task an enquiry or count form opens.
  int RecordId() const { return m_task.nRecordId; }
  void SetRecordId(int nRecordId) { m_task.nRecordId = nRecordId; }
  // Set while the frame opens a task form for an existing task.
  BYTE OpeningTask() const { return m_task.bOpening; }
  void SetOpeningTask(BYTE bOpening) { m_task.bOpening = bOpening; }

  // The current work: the work the user last pointed at in a tree or chose
  // in the work chooser; new tasks are created under it.
  const CString& CurrentWorkText() const { return m_work.strText; }
  void SetCurrentWorkText(const CString& strText) { m_work.strText = strText; }
  int CurrentWorkId() const { return m_work.nId; }
  void SetCurrentWorkId(int nId) { m_work.nId = nId; }

  // The enquiry's words, as typed in the ribbon.
  const CString& EnquiryRange() const { return m_enquiry.strRange; }
  void SetEnquiryRange(const CString& strRange) { m_enquiry.strRange = strRange; }
  const CString& EnquiryKeyword() const { return m_enquiry.strKeyword; }
  void SetEnquiryKeyword(const CString& strKeyword) { m_enquiry.strKeyword = strKeyword; }

 private:
  // Where one tree stands.
  struct TreePlace {
    HTREEITEM hItem = nullptr;
    BYTE flags[kTreeCommands] = {};
  };
  struct TaskInHand {
    int nRecordId = 0;
    BYTE bOpening = 0;
  };
  struct CurrentWork {
    CString strText;
    int nId = 0;
  };
  struct EnquiryWords {
    CString strRange;
    CString strKeyword;
  };

  CCaptionTree m_wndWorkTree;
  CDateTree m_wndDateTree;
  Tree m_activeTree = Tree::kWork;
  TreePlace m_workPlace;
  TreePlace m_datePlace;
  TaskInHand m_task;
  CurrentWork m_work;
  EnquiryWords m_enquiry;
};

// The running program's main window as the views see it, or null while
// there is none.
CFrameState* MainFrameState();
