// The "Triangles" page of the part tabs: the active part's triangles as a table of three rows
// per triangle (one per corner) showing one chosen vertex attribute, drawn into a picture box;
// a click on a row picks that triangle (its corners become the model's only selected vertices)
// and two buttons move it in the part's rendering order. Beside it, the read-only range
// display of the "Paint" tab's "Modify" page: the count of selected vertices and the range of
// each component of their colour, vector A or vector B.
#pragma once
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <vector>

#include "SDK_Tools/Vandrel/panels/table/TablePanelServices.h"
#include "platform/forms/FormControls.h"

class QGroupBox;

// One number printed into the table, at its position in twips.
struct TablePrintedText {
  int X, Y;
  WString Text;
};

// The table's drawing area: an image of the table's size in pixels (15 twips each) that mouse
// presses report in twips, with the texts printed into it since it was last cleared.
class VertexTablePicture final : public QWidget {
 public:
  VertexTablePicture(int widthTwips, int heightTwips, QWidget* parent);
  QImage& Image() { return m_Image; }
  const QImage& Image() const { return m_Image; }
  std::vector<TablePrintedText>& Printed() { return m_Printed; }
  const std::vector<TablePrintedText>& Printed() const { return m_Printed; }
  std::function<void(short button, short shift, float x, float y)> OnMouseDown;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage m_Image;
  std::vector<TablePrintedText> m_Printed;
};

class VertexTablePanel {
 public:
  static constexpr int kTableWidth = 4935, kTableHeight = 2895;  // twips
  static constexpr int kRowHeight = 240, kCellHeight = 225, kTextOffset = 30;
  enum Content { kPos, kTexcoord, kColor, kNormal, kA, kB, kBone, kSelection, kContentCount };

  struct TableHit {
    bool Found = false;
    int Triangle = 0;
  };
  using PrintedText = TablePrintedText;

  explicit VertexTablePanel(TablePanelServices& services);
  ~VertexTablePanel();
  VertexTablePanel(const VertexTablePanel&) = delete;
  VertexTablePanel& operator=(const VertexTablePanel&) = delete;

  // The "Triangles" page (frame frmVertexData and its buttons) and the range display of the
  // "Modify" page; whoever puts them into a tab owns them from then on.
  QWidget* TrianglesPage() const { return m_TrianglesPage; }
  QWidget* ModifyRangePage() const { return m_ModifyPage; }

  void DrawVertexTable();
  // After any change of the vertex selection.
  void SelectionChanged();
  void UpdateVertexPropertyRange();
  // The chosen vector of the "Modify" page: 0 colour, 1 vector A, 2 vector B, -1 none.
  int ChosenVector() const;

  // Event handlers of the page's controls; x and y in twips inside the table.
  void picVertexTable_MouseDown(short button, short shift, float x, float y);
  void cmdRenderTriEarlier_Click();
  void cmdRenderTriLater_Click();

  TableHit TableHitTest(float x, float y);
  const TableHit& TableSelection() const { return m_TableSelection; }
  int TableValueColumns() const { return m_TableValueColumns; }
  const std::vector<PrintedText>& PrintedTexts() const { return m_Picture->Printed(); }
  const QImage& TableImage() const { return m_Picture->Image(); }
  QColor TableBackground() const;

 private:
  void BuildTrianglesPage();
  void BuildModifyPage();
  void UpdateColumnPositions();
  int ColumnPosition(int column) const;
  void FillTwips(int left, int top, int right, int bottom, const QColor& color);
  void PrintTwips(int x, int y, const WString& text);
  void ReadContent(int content, int part, int triangle, int corner);
  void SelectTableTriangle();
  void UpdateTriangleOrderButtons();
  void MoveTableTriangle(int offset);

  TablePanelServices& m_Services;
  QPointer<QWidget> m_TrianglesPage, m_ModifyPage;
  QGroupBox* m_frmVertexData = nullptr;
  std::array<FormOptionButton*, kContentCount> m_chTableContent{};
  std::array<QLabel*, 6> m_lblCol{};
  VertexTablePicture* m_Picture = nullptr;
  FormScrollBar* m_scVertexTable = nullptr;
  QPushButton* m_cmdRenderTriEarlier = nullptr;
  QPushButton* m_cmdRenderTriLater = nullptr;
  std::array<FormOptionButton*, 3> m_optModVector{};
  QGroupBox* m_frmModify = nullptr;
  QLabel* m_lblSelectedVertices = nullptr;
  std::array<QLabel*, 4> m_lblRange{};

  int m_TableValueColumns = 3;
  TableHit m_TableSelection;
  bool m_Drawing = false;
};
