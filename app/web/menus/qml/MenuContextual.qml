// SPDX-License-Identifier: MIT
// The program's context menu over a page: navigation, selection, text field, link and
// spelling, then the program's own items (language, updates, about).
import QtQuick
import QtQuick.Controls.Material
import QtWebEngine
import Vecinara
import Vecinara.Web

Item {
    id: raiz
    objectName: "capaMenuContextual"

    required property Item web
    required property QtObject logicaVista
    // "About Vecinara" was chosen.
    signal acercaDePedido()

    readonly property var textos: App.traducciones.translations
    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    // Opens the menu for the browser's request, at its point.
    function abrir(request, atras, adelante) {
        logica.preparar(request.linkUrl, request.selectedText, request.isContentEditable,
                        request.editFlags, request.misspelledWord,
                        request.spellCheckerSuggestions, atras, adelante)
        // A pixel off the pointer, as browsers do: the item under it is not taken as chosen.
        menu.popup(raiz, request.position.x + 1, request.position.y + 1)
    }

    // The page keeps the keyboard for what the item does in it (paste goes to its field).
    function hacer(accion) {
        raiz.web.forceActiveFocus()
        accion()
    }

    MenuContextualLogica { id: logica }

    // An item that leaves no gap when it does not apply, and that the arrow keys pass over then.
    component Entrada: MenuItem {
        height: visible ? implicitHeight : 0
        focusPolicy: visible ? Qt.StrongFocus : Qt.NoFocus
    }
    component Separador: MenuSeparator {
        height: visible ? implicitHeight : 0
    }
    // A language of the program's, checked while it is the current one.
    component Idioma: MenuItem {
        id: entradaIdioma
        required property string codigo
        objectName: "menuIdioma_" + codigo
        checkable: true
        checked: App.traducciones.idioma === codigo
        onTriggered: {
            // A click toggles the mark: it follows the language again.
            entradaIdioma.checked = Qt.binding(() => App.traducciones.idioma === entradaIdioma.codigo)
            raiz.hacer(() => App.traducciones.setIdioma(entradaIdioma.codigo))
        }
    }

    Menu {
        id: menu
        objectName: "menuContextual"
        width: 280
        font.family: App.tema.fontFamily
        Material.theme: App.tema.oscuro ? Material.Dark : Material.Light
        Material.accent: "#2563EB"
        Material.background: App.tema.oscuro ? "#1E293B" : "#FFFFFF"
        Material.foreground: App.tema.oscuro ? "#FFFFFF" : "#1E293B"
        onClosed: {
            if (!raiz.web.activeFocus && raiz.web.visible)
                raiz.web.forceActiveFocus()
        }

        // Spelling first, as browsers show it: the corrections, then adding the word.
        Instantiator {
            model: logica.sugerencias
            delegate: MenuItem {
                required property string modelData
                required property int index
                objectName: "menuSugerencia" + index
                text: modelData
                font.bold: true
                onTriggered: raiz.hacer(() => raiz.web.replaceMisspelledWord(modelData))
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        Entrada {
            objectName: "menuSinSugerencias"
            visible: logica.palabraMalEscrita !== "" && logica.sugerencias.length === 0
            enabled: false
            text: raiz.texto("menu_sin_sugerencias")
        }
        Entrada {
            objectName: "menuAnadirDiccionario"
            visible: logica.palabraMalEscrita !== ""
            text: raiz.texto("menu_anadir_diccionario")
            onTriggered: raiz.hacer(() => logica.anadirAlDiccionario())
        }
        Separador { visible: logica.palabraMalEscrita !== "" }

        Entrada {
            objectName: "menuAtras"
            visible: logica.enPagina
            enabled: logica.puedeAtras
            text: raiz.texto("menu_atras")
            onTriggered: raiz.hacer(() => raiz.web.goBack())
        }
        Entrada {
            objectName: "menuAdelante"
            visible: logica.enPagina
            enabled: logica.puedeAdelante
            text: raiz.texto("menu_adelante")
            onTriggered: raiz.hacer(() => raiz.web.goForward())
        }
        Entrada {
            objectName: "menuRecargar"
            visible: logica.enPagina
            text: raiz.texto("menu_recargar")
            onTriggered: raiz.hacer(() => raiz.web.reload())
        }

        Entrada {
            objectName: "menuCortar"
            visible: logica.editable
            enabled: logica.puedeCortar
            text: raiz.texto("menu_cortar")
            onTriggered: raiz.hacer(() => raiz.web.triggerWebAction(WebEngineView.Cut))
        }
        Entrada {
            objectName: "menuCopiar"
            visible: logica.editable || logica.haySeleccion
            enabled: logica.puedeCopiar
            text: raiz.texto("menu_copiar")
            onTriggered: raiz.hacer(() => raiz.web.triggerWebAction(WebEngineView.Copy))
        }
        Entrada {
            objectName: "menuPegar"
            visible: logica.editable
            enabled: logica.puedePegar
            text: raiz.texto("menu_pegar")
            onTriggered: raiz.hacer(() => raiz.web.triggerWebAction(WebEngineView.Paste))
        }
        Entrada {
            objectName: "menuSeleccionarTodo"
            visible: logica.editable
            enabled: logica.puedeSeleccionarTodo
            text: raiz.texto("menu_seleccionar_todo")
            onTriggered: raiz.hacer(() => raiz.web.triggerWebAction(WebEngineView.SelectAll))
        }

        Separador { visible: logica.hayEnlace && (logica.haySeleccion || logica.editable) }
        Entrada {
            objectName: "menuAbrirEnlace"
            visible: logica.hayEnlace
            text: raiz.texto("menu_abrir_enlace")
            onTriggered: raiz.hacer(() => {
                if (!raiz.logicaVista.abrirExterna(logica.enlace))
                    raiz.logicaVista.ventanaNueva(logica.enlace)
            })
        }
        Entrada {
            objectName: "menuCopiarEnlace"
            visible: logica.hayEnlace
            text: raiz.texto("menu_copiar_enlace")
            onTriggered: raiz.hacer(() => logica.copiarEnlace())
        }

        // The program's own items, in a section of their own.
        MenuSeparator {}
        Menu {
            id: menuIdioma
            objectName: "menuIdioma"
            title: raiz.texto("idioma")
            width: 200
            font.family: App.tema.fontFamily
            Material.theme: menu.Material.theme
            Material.accent: menu.Material.accent
            Material.background: menu.Material.background
            Material.foreground: menu.Material.foreground

            // Each language's name in its own language.
            Idioma { codigo: "es"; text: "Español" }
            Idioma { codigo: "en"; text: "English" }
            Idioma { codigo: "it"; text: "Italiano" }
        }
        MenuItem {
            objectName: "menuBuscarActualizaciones"
            text: raiz.texto("buscar_actualizaciones")
            onTriggered: raiz.hacer(() => AccionesPrograma.buscarActualizaciones())
        }
        MenuItem {
            objectName: "menuAcercaDe"
            text: raiz.texto("acerca_de_vecinara")
            onTriggered: raiz.hacer(() => raiz.acercaDePedido())
        }
    }
}
