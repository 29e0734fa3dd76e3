// The "Paint" tab: its "Replace" page picks a colour from a chart and four component bars and
// assigns it, whole, to the colour, vector A or vector B of the selected vertices; its "Modify"
// page shows the selection's range of the chosen vector (the table panel's display) and sets
// one component of that vector to a typed value. The edits are the attribute operations'.
#pragma once
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <functional>

#include "SDK_Tools/Vandrel/operations/AttributeOperations.h"
#include "SDK_Tools/Vandrel/panels/table/TablePanel.h"
#include "platform/forms/FormControls.h"

// A frame that reports a press, and a move with any button held, at a point in twips; it shows
// a picture when it has one.
class PressFrame final : public QFrame {
 public:
  explicit PressFrame(QWidget* parent) : QFrame(parent) {}
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return m_Picture; }
  std::function<void(float x, float y)> OnPress;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage m_Picture;
};

class PaintPanel final : public QWidget {
 public:
  // modelOpen tells whether there are vertices to edit; without a model the buttons do nothing.
  PaintPanel(AttributeOperations& attributes, VertexTablePanel& table, std::function<bool()> modelOpen);
  ~PaintPanel() override;

  void SetChosenRGB(float r, float g, float b);
  void SetChosenColor(float r, float g, float b, float a);
  // The four bars and the swatch from the chosen colour.
  void ShowChosenColor();
  void SetColorBar(int index, float value);

  // Events of the page's controls; x and y in twips inside the control.
  void picColor_Mouse(float x, float y);
  void frmColor_Mouse(int index, float x);
  void cmdAssignColor_Click(int index);
  void cmdSetValue_Click(int index);

  // The chart picture: hues across, from white at the top through full colours to nearly black,
  // then basic colours and a grey ramp.
  static QImage ColorChart();
  QColor SwatchColor() const;

 private:
  QWidget* BuildReplacePage();
  QWidget* BuildModifyPage();

  AttributeOperations& m_Attributes;
  VertexTablePanel& m_Table;
  std::function<bool()> m_ModelOpen;
  QTabWidget* m_SSTab1 = nullptr;
  PressFrame* m_picColor = nullptr;
  std::array<PressFrame*, 4> m_frmColor{};
  std::array<QFrame*, 4> m_shColorBar{};
  QFrame* m_shColor = nullptr;
  FormCheckBox* m_chAutoDeselect = nullptr;
  FormTextBox* m_txtNewValue = nullptr;
};
