#pragma once
#include <QDialog>
#include <optional>

enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 11,
};

// Base of every window. Windows are laid out with absolute positions in
// design units and scaled once, at creation, by a percentage.
class TForm : public QDialog
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

    int ModalResult() const { return FModalResult; }
    void setModalResult(int r) { FModalResult = r; }

    // Shows the window modally and returns its modal result.
    virtual int ShowModal();
    // Shows the window without making it modal.
    void Show();
    // Asks the window to close (FormCloseQuery may refuse).
    void Close();
    // Ends a modal showing with the given result.
    void CloseWith(int result);

    // Multiplies position, size and font of the window and of every child
    // widget by percent/100. Meant to run once, at creation.
    void ScaleBy(int percent);
    // Puts the window's centre over the centre of `over` (halves rounded
    // towards zero). Where that would leave it partly off the screen it
    // stands on, it is moved onto that screen's available area, its top
    // left corner (the title row) first when it is larger than the area.
    void CentreOver(const QWidget *over);

    // The window's colour (0xBBGGRR).
    void setColor(unsigned colour);

    // Whether Escape closes the window (through the normal close path).
    bool EscapeCloses = true;

    // Window events. Subclasses override the ones they need.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormCloseQuery(bool &canClose) { (void)canClose; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    void done(int r) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int FModalResult = mrNone;
    bool FClosing = false;
};

// Where a window whose outer rectangle (frame and title row included) would
// be `shown` opens: there, when it lies wholly in the available area of one
// screen (a second monitor left of the primary one included); moved onto the
// screen holding most of it when it lies partly off (OntoScreen); `fallback`
// from the primary screen's corner when it lies on no screen at all, as after
// a monitor it was on has been removed, moved as little as needed to lie
// wholly in the primary screen's available area (its top-left corner first,
// when it is larger than that area).
QPoint OnScreenPosition(const QRect &shown, const QPoint &fallback);

// The top-left corner nearest to `outer` (a window's outer rectangle) at
// which it lies wholly in the available area of the screen holding most of
// it; its top-left corner (the title row) first, when it is larger than that
// area. Nothing when it lies on no screen.
std::optional<QPoint> OntoScreen(const QRect &outer);

// The size of a window as the window system will show it, its frame and
// title row included.
QSize OuterSize(QWidget *window);

// Scales one widget's geometry and font by percent/100 (used by ScaleBy).
void ScaleWidget(QWidget *w, int percent);
