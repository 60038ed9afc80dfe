// The dialog on the screen: its own SDL window drawn with Dear ImGui, each control of the
// template at its place. Escape and closing the window cancel; Return confirms.
#include "dialog/dialog_state.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <string>

namespace win32 {
namespace {

// Runs a loop that redraws the controls from the dialog's ControlState list and turns SDL events
// and ImGui widget results into Click, Select or WM_COMMAND calls on the DialogState. The drawing
// code does not change a control's state itself: the widgets show what the state holds, the
// dialog's methods act on it, and the next pass draws the outcome. The loop runs until the
// dialog's ended flag is set, so closing the window merely sends IDCANCEL and the dialog stays up
// if that flag is still false afterwards.
void SendCommand(DialogState& dialog, int id) {
    dialog.Send(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)), 0);
}

// Draws one control and turns the user's clicks into the dialog's actions.
void DrawControl(DialogState& dialog, ControlState& state) {
    const DialogControl& control = *state.control;
    // ImGui identifies a widget by its label and does not display what follows ##. Adding the
    // control id keeps two controls with the same text apart: text OK with id 1 gives OK##1, drawn
    // as OK.
    const std::string label = state.text + "##" + std::to_string(control.id);
    ImGui::SetCursorPos(ImVec2(static_cast<float>(control.x), static_cast<float>(control.y)));
    switch (control.kind) {
        case ControlKind::Static:
            // The wrap position is an x within the window, so it is the control's right edge and
            // not its width: x 10 and width 200 wrap at 210.
            ImGui::PushTextWrapPos(static_cast<float>(control.x + control.width));
            ImGui::TextUnformatted(state.text.c_str());
            ImGui::PopTextWrapPos();
            break;
        case ControlKind::GroupBox: {
            // The draw list takes screen coordinates while the template's positions are relative
            // to the window, so the cursor just set is read back in screen space.
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            ImGui::GetWindowDrawList()->AddRect(
                ImVec2(origin.x, origin.y + 6),
                ImVec2(origin.x + static_cast<float>(control.width), origin.y + static_cast<float>(control.height)),
                ImGui::GetColorU32(ImGuiCol_Border));
            ImGui::SetCursorPos(ImVec2(static_cast<float>(control.x + 8), static_cast<float>(control.y)));
            ImGui::TextUnformatted(state.text.c_str());
            break;
        }
        case ControlKind::CheckBox: {
            // ImGui flips this local copy and Click toggles the real state. Handing over
            // state.checked itself would toggle it twice.
            bool checked = state.checked;
            if (ImGui::Checkbox(label.c_str(), &checked)) dialog.Click(control.id);
            break;
        }
        case ControlKind::RadioButton:
            if (ImGui::RadioButton(label.c_str(), state.checked)) dialog.Click(control.id);
            break;
        case ControlKind::ComboBox: {
            ImGui::SetNextItemWidth(static_cast<float>(control.width));
            // The sign test guards the cast, which would turn -1, no selection, into a huge index.
            const char* preview = state.selection >= 0 ? state.items[static_cast<std::size_t>(state.selection)].c_str() : "";
            // EndCombo may be called only when BeginCombo returned true, which it does while the
            // list is open.
            if (ImGui::BeginCombo(("##" + std::to_string(control.id)).c_str(), preview)) {
                for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
                    if (ImGui::Selectable(state.items[static_cast<std::size_t>(i)].c_str(), i == state.selection)) {
                        dialog.Select(control.id, i);
                    }
                }
                ImGui::EndCombo();
            }
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::DefaultButton:
            if (ImGui::Button(label.c_str(), ImVec2(static_cast<float>(control.width), static_cast<float>(control.height)))) {
                dialog.Click(control.id);
            }
            break;
    }
}

}  // namespace

bool RunDialogOnScreen(DialogState& dialog) {
    const DialogTemplate& layout = *dialog.dialogTemplate;
    SDL_Window* window = SDL_CreateWindow(layout.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout.width,
                                          layout.height, 0);
    if (window == nullptr) return false;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Software rendering is the fallback where no accelerated renderer can be created.
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        SDL_DestroyWindow(window);
        return false;
    }
    ImGuiContext* context = ImGui::CreateContext();
    // Keeps ImGui from reading and writing its settings file.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);

    const Uint32 windowId = SDL_GetWindowID(window);
    while (!dialog.ended) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            // The event queue is shared by all SDL windows, so a close event counts only when it
            // names this dialog's window. SDL_QUIT names none and always counts.
            const bool closed = event.type == SDL_QUIT ||
                                (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId &&
                                 event.window.event == SDL_WINDOWEVENT_CLOSE);
            if (closed) SendCommand(dialog, IDCANCEL);
            // While a combo box list is open, Escape and Return are meant for the list and must
            // not cancel or confirm the dialog as well.
            if (event.type == SDL_KEYDOWN && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
                if (event.key.keysym.sym == SDLK_ESCAPE) SendCommand(dialog, IDCANCEL);
                if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) SendCommand(dialog, IDOK);
            }
        }
        // An event may just have ended the dialog; leaving here means no widget can send it
        // another command.
        if (dialog.ended) break;
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(layout.width), static_cast<float>(layout.height)));
        ImGui::Begin("##dialog", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        for (ControlState& state : dialog.controls) DrawControl(dialog, state);
        ImGui::End();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 30, 30, 34, 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(renderer);
        // The pause keeps the loop from using a whole core; 15 ms limits it to about 66 frames a
        // second.
        SDL_Delay(15);
    }
    // The backends shut down first, while the context and renderer they use still exist.
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return true;
}

}  // namespace win32
