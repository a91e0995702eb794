; The Windows installer of kelvraCan, in German. scripts/build-windows makes
; it from the installed folder (STAGE) with the project's version (VERSION):
; the program in "Programme", a start-menu entry, an uninstaller registered
; in "Apps", and kelvraCan offered under "Öffnen mit" for .txt lists without
; taking .txt over. "setup.exe /S" installs silently, "/D=FOLDER" elsewhere.
;
; kelvraCan goes only into a folder of its own (missing, empty, or one it
; was installed into before), so that the uninstaller, which removes the
; folder with all the program put there, never takes a file of the user's.
; Two installs in two folders each have their own entry in "Apps"; the
; uninstaller removes a registration only where it names its own folder.

; A 64-bit installer for a 64-bit program (it also runs where no 32-bit
; Windows layer is installed).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"

!define PRODUCT "kelvraCan"
!define PUBLISHER "kelvra.example"
!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_ROOT}\${PRODUCT}"
!define APP_PATH_KEY "Software\Microsoft\Windows\CurrentVersion\App Paths\kvcan.exe"
!define PROGID "kelvraCan.Dosenliste"
; Tells the installed program that it was installed: it then keeps each
; user's settings and marks in %APPDATA%\kelvraCan, never in its own folder.
!define MARKER "kvcan.installed"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "Installation von ${PRODUCT}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}, GNU GPL 3 oder neuer"

!define MUI_ICON "${ROOT}/data/kvcan.ico"
!define MUI_UNICON "${ROOT}/data/kvcan.ico"
!define MUI_ABORTWARNING
; Started as the user who is logged on, through Explorer: started by the
; installer itself it would run with the installer's administrator rights.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser

Var FolderProblem
Var AppsKey
Var AppsNumber

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveDirectoryPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; Sets FolderProblem to why $INSTDIR is no folder of kelvraCan's own, or
; to "" where it is: missing, empty, or holding an install of kelvraCan.
Function CheckInstallFolder
    StrCpy $FolderProblem ""
    IfFileExists "$INSTDIR\${MARKER}" done
    ${If} ${FileExists} "$INSTDIR\kvcan.exe"
    ${AndIf} ${FileExists} "$INSTDIR\Deinstallieren.exe"
        Goto done
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR"
    ${AndIfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $FolderProblem "„$INSTDIR“ ist eine Datei, kein Ordner.$\r$\nBitte einen anderen Ordner wählen."
        Goto done
    ${EndIf}
    ClearErrors
    FindFirst $0 $1 "$INSTDIR\*.*"
    ${Do}
        ${If} ${Errors}
        ${OrIf} $1 == ""
            ${Break}
        ${EndIf}
        ${If} $1 != "."
        ${AndIf} $1 != ".."
            StrCpy $FolderProblem "Der Ordner „$INSTDIR“ enthält schon andere Dateien.$\r$\n${PRODUCT} wird nur in einen leeren oder eigenen Ordner installiert, damit bei der Deinstallation keine fremde Datei verloren geht.$\r$\nBitte einen anderen Ordner wählen."
            ${Break}
        ${EndIf}
        FindNext $0 $1
    ${Loop}
    FindClose $0
done:
FunctionEnd

Function LeaveDirectoryPage
    Call CheckInstallFolder
    ${If} $FolderProblem != ""
        MessageBox MB_ICONEXCLAMATION "$FolderProblem"
        Abort
    ${EndIf}
FunctionEnd

Function RunAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\kvcan.exe"'
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} braucht ein 64-Bit-Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    ; A silent install has no page to choose another folder on.
    ${If} ${Silent}
        Call CheckInstallFolder
        ${If} $FolderProblem != ""
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

; Sets AppsKey to this folder's key under "Apps" and AppsNumber to its
; number: the key that names this folder, else the first free one of
; "kelvraCan" (1), "kelvraCan-2" and on, so that installs in other folders
; keep theirs. The un. copy finds the key of the uninstaller's folder.
!macro FindAppsKey UN
Function ${UN}FindAppsKey
    StrCpy $AppsNumber 0
    StrCpy $AppsKey ""
    ${For} $1 1 20
        ${If} $1 == 1
            StrCpy $2 "${PRODUCT}"
        ${Else}
            StrCpy $2 "${PRODUCT}-$1"
        ${EndIf}
        ReadRegStr $0 HKLM "${UNINSTALL_ROOT}\$2" "InstallLocation"
        ${If} $0 == "$INSTDIR"
            StrCpy $AppsNumber $1
            StrCpy $AppsKey $2
            ${Break}
        ${EndIf}
        ${If} $0 == ""
        ${AndIf} $AppsKey == ""
            StrCpy $AppsNumber $1
            StrCpy $AppsKey $2
        ${EndIf}
    ${Next}
FunctionEnd
!macroend
!insertmacro FindAppsKey ""
!insertmacro FindAppsKey "un."

Section "${PRODUCT}"
    SetShellVarContext all
    Call CheckInstallFolder
    ${If} $FolderProblem != ""
        MessageBox MB_ICONSTOP "$FolderProblem" /SD IDOK
        Abort
    ${EndIf}
    Call FindAppsKey
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    FileOpen $0 "$INSTDIR\${MARKER}" w
    FileWrite $0 "Von der Installation angelegt: ${PRODUCT} speichert die Einstellungen jedes Benutzers in %APPDATA%\${PRODUCT}.$\r$\n"
    FileClose $0
    WriteUninstaller "$INSTDIR\Deinstallieren.exe"

    ; "Apps" (and "Programme und Features") lists the program with its
    ; uninstaller; a second install names its folder.
    ${If} $AppsNumber == 1
        StrCpy $1 "${PRODUCT}"
        StrCpy $2 "${PRODUCT}"
    ${Else}
        StrCpy $1 "${PRODUCT} ($INSTDIR)"
        StrCpy $2 "${PRODUCT} $AppsNumber"
    ${EndIf}
    CreateShortCut "$SMPROGRAMS\$2.lnk" "$INSTDIR\kvcan.exe" "" "$INSTDIR\kvcan.exe" 0
    StrCpy $0 "${UNINSTALL_ROOT}\$AppsKey"
    WriteRegStr HKLM "$0" "DisplayName" "$1"
    WriteRegStr HKLM "$0" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "$0" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "$0" "DisplayIcon" "$INSTDIR\kvcan.exe"
    WriteRegStr HKLM "$0" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "$0" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
    WriteRegStr HKLM "$0" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
    WriteRegStr HKLM "$0" "URLInfoAbout" "https://www.kelvra.example/"
    WriteRegStr HKLM "$0" "StartMenuEntry" "$2.lnk"
    WriteRegDWORD HKLM "$0" "NoModify" 1
    WriteRegDWORD HKLM "$0" "NoRepair" 1
    WriteRegDWORD HKLM "$0" "EstimatedSize" ${SIZE_KB}

    ; Started by name (Win+R "kvcan").
    WriteRegStr HKLM "${APP_PATH_KEY}" "" "$INSTDIR\kvcan.exe"

    ; "Öffnen mit" for .txt files: a type of its own that .txt lists among
    ; its other programs, so the user's default for .txt stays as it is.
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Dosenliste"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\kvcan.exe,0"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\kvcan.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\.txt\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKLM "Software\Classes\Applications\kvcan.exe" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKLM "Software\Classes\Applications\kvcan.exe\SupportedTypes" ".txt" ""
    WriteRegStr HKLM "Software\Classes\Applications\kvcan.exe\shell\open\command" "" '"$INSTDIR\kvcan.exe" "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; What the program itself may have put into its folder: settings of a run
; before the installer's marker was there, their lock file, the marks.
!macro DeleteProgramData FOLDER
    Delete "${FOLDER}\kvcan.ini"
    Delete "${FOLDER}\kvcan.ini.lock"
    Delete "${FOLDER}\kvcan-marks.sqlite"
    Delete "${FOLDER}\kvcan-marks.sqlite-wal"
    Delete "${FOLDER}\kvcan-marks.sqlite-shm"
    Delete "${FOLDER}\kvcan-marks.sqlite-journal"
!macroend

Section "Uninstall"
    SetShellVarContext all
    Call un.FindAppsKey
    !include "${FILELIST}"
    !insertmacro DeleteProgramData "$INSTDIR"
    Delete "$INSTDIR\${MARKER}"
    Delete "$INSTDIR\Deinstallieren.exe"
    RMDir "$INSTDIR"
    ; A file still there is in use (kelvraCan still runs): the
    ; registration stays, so that the uninstall can be done again.
    ${If} ${FileExists} "$INSTDIR\kvcan.exe"
    ${OrIf} ${FileExists} "$INSTDIR\kvcan-convert.exe"
    ${OrIf} ${FileExists} "$INSTDIR\${MARKER}"
        MessageBox MB_ICONSTOP "${PRODUCT} konnte nicht vollständig entfernt werden: Dateien in „$INSTDIR“ sind noch in Gebrauch.$\r$\nBitte ${PRODUCT} beenden und die Deinstallation wiederholen." /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\*.*"
        MessageBox MB_ICONINFORMATION "Der Ordner „$INSTDIR“ bleibt bestehen: er enthält Dateien, die nicht von ${PRODUCT} stammen." /SD IDOK
    ${EndIf}

    ; The settings and marks of the user: kept unless the user says
    ; otherwise (a silent uninstall keeps them, as an update would need them).
    SetShellVarContext current
    ${If} ${FileExists} "$APPDATA\${PRODUCT}\*.*"
        MessageBox MB_YESNO|MB_ICONQUESTION "Ihre Einstellungen und Markierungen behalten?$\r$\n(Sie liegen in „$APPDATA\${PRODUCT}“.)" /SD IDYES IDYES keep
        !insertmacro DeleteProgramData "$APPDATA\${PRODUCT}"
        RMDir "$APPDATA\${PRODUCT}"
    keep:
    ${EndIf}
    SetShellVarContext all

    ; Only what names this folder: another install keeps its own.
    ReadRegStr $0 HKLM "${UNINSTALL_ROOT}\$AppsKey" "StartMenuEntry"
    ${If} $0 != ""
        Delete "$SMPROGRAMS\$0"
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_ROOT}\$AppsKey" "InstallLocation"
    ${If} $0 == "$INSTDIR"
        DeleteRegKey HKLM "${UNINSTALL_ROOT}\$AppsKey"
    ${EndIf}
    ReadRegStr $0 HKLM "${APP_PATH_KEY}" ""
    ${If} $0 == "$INSTDIR\kvcan.exe"
        DeleteRegKey HKLM "${APP_PATH_KEY}"
    ${EndIf}
    ReadRegStr $0 HKLM "Software\Classes\${PROGID}\shell\open\command" ""
    ${If} $0 == '"$INSTDIR\kvcan.exe" "%1"'
        DeleteRegValue HKLM "Software\Classes\.txt\OpenWithProgids" "${PROGID}"
        DeleteRegKey HKLM "Software\Classes\${PROGID}"
    ${EndIf}
    ReadRegStr $0 HKLM "Software\Classes\Applications\kvcan.exe\shell\open\command" ""
    ${If} $0 == '"$INSTDIR\kvcan.exe" "%1"'
        DeleteRegKey HKLM "Software\Classes\Applications\kvcan.exe"
    ${EndIf}
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
