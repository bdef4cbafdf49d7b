#pragma once

class QWidget;

// Shows a window modally and returns when it has been hidden or closed, like a modal form.
namespace Modal {
void showModal(QWidget* window);
bool isShowingModal(const QWidget* window);
}
