%SUBSISTEMA  Conserva las reglas elegidas de un modelo borroso TSK.
%   FIS = SUBSISTEMA(MODELO, SALIDAS, REGLAS) lee un modelo Takagi-Sugeno-
%   Kang (sugeno) de primer orden con una o varias salidas, conserva solo
%   las reglas que eligen SALIDAS y REGLAS, y devuelve el modelo reducido
%   como estructura FIS. Es la misma funcion que subsystem; solo cambian
%   el nombre de la fuente en sus informes de error y el texto del informe
%   sobre los indices.
%
%   MODELO   Una estructura FIS (type 'sugeno', andMethod 'prod',
%            defuzzMethod 'wtaver', reglas de peso 1 y conexion 1 (AND), a
%            lo sumo una salida en el consecuente de cada regla); o el
%            nombre de un fichero FIS (los tres ultimos caracteres son fis,
%            en mayusculas o minusculas), que se lee con readfis; o el
%            nombre de un fichero de modelo TXT (los tres ultimos caracteres
%            son txt), el formato de texto propio de la biblioteca. El
%            nombre se usa tal cual, relativo a la carpeta actual, y debe
%            tener menos de 256 caracteres. (El readfis de GNU Octave abre
%            un nombre que no termina en .fis, en minusculas, con .fis
%            anadido.) En MATLAB R2018b y posteriores un FIS es un objeto
%            (sugfis, mamfis y sus clases de tipo 2), y readfis devuelve
%            uno: MODELO puede ser ese objeto, dado o devuelto por readfis,
%            que primero se convierte con su convertToStruct en la
%            estructura de versiones anteriores; un objeto cuya conversion
%            falla se rechaza como un fichero que readfis no puede leer.
%            Tipos de las funciones de pertenencia de las entradas, en
%            mayusculas o minusculas: nomf (la entrada no se usa), bellmf,
%            constmf, gaussmf, gauss2mf, pimf, psigmf, smf, sigmf, sig2mf,
%            trapmf, trap2mf, trimf y zmf, cada una con su numero exacto de
%            params. Consecuentes: linear ([a1 ... an a0]); cualquier otro
%            tipo es una constante, su primer param. Los indices de las
%            reglas son enteros; un indice de consecuente es 0 o nombra una
%            funcion de la salida. Un modelo escrito con las otras formas
%            de los toolboxes (gbellmf, dsigmf, antecedente 0, peso de
%            regla, regla con varias salidas, params rellenos con ceros) se
%            lee tras tsknormalize:
%            FIS = SUBSISTEMA(TSKNORMALIZE(MODELO), SALIDAS, REGLAS).
%   SALIDAS  Un vector de numeros de salida, contados desde 1, de cualquier
%            clase numerica real o logica, lleno o disperso (sparse); a lo
%            sumo 2097152.
%   REGLAS   Un vector de la misma forma que SALIDAS (ambos filas o ambos
%            columnas de la misma longitud, o ambos escalares). El par k
%            elige la regla REGLAS(k) de la salida SALIDAS(k), contando las
%            reglas de esa salida en el orden del modelo. Los numeros se
%            truncan hacia cero (2.7 elige la regla 2). Cada salida del
%            modelo debe conservar al menos una regla; un par repetido
%            conserva dos copias de su regla.
%
%   FIS      El modelo reducido: una estructura 1x1 con los diez campos
%            name, type, andMethod, orMethod, defuzzMethod, impMethod,
%            aggMethod, input, output y rule. Tiene las entradas y salidas
%            de MODELO y las reglas elegidas, primero las de la salida 1,
%            luego las de la salida 2, etc., las de cada salida en el orden
%            de los pares. Toda entrada y salida tiene el rango [-100 100].
%            Cada regla tiene su propia funcion de pertenencia en cada
%            entrada (R2-In1-Out3 para la regla 2 de la salida 3 en la
%            entrada 1, tipo en minusculas); una entrada que la regla no
%            usa tiene el tipo nomf con params vacio. Los consecuentes son
%            de tipo linear con params [a1 ... an a0]. Las anchuras
%            gaussianas siguen el convenio del toolbox ([sigma c]). FIS es
%            una estructura tambien en MATLAB R2018b y posteriores, cuyo
%            toolbox trabaja con objetos: alli FIS = convertfis(FIS) la
%            convierte de nuevo en objeto.
%
%   Uso del resultado con las funciones del Fuzzy Logic Toolbox:
%   - evalfis y showrule aceptan FIS. Mantenga esta carpeta en el path:
%     contiene las funciones de pertenencia nomf, bellmf, constmf, sig2mf
%     y trap2mf, a las que el toolbox llama por el nombre de su tipo.
%   - FIS tiene aggMethod 'max'. El fuzzy-logic-toolkit de GNU Octave
%     evalua un modelo sugeno con 'max' fundiendo las reglas cuyos
%     consecuentes valen lo mismo en el punto, y su evalfis difiere
%     entonces de la media ponderada de todas las reglas. Ponga
%     FIS.aggMethod = 'sum' antes de evalfis para obtener la media
%     ponderada.
%   - evalfis rechaza entradas fuera del rango de cada entrada. Ponga los
%     rangos que necesite, por ejemplo FIS.input(1).range = [0 40].
%   - writefis necesita un campo version: FIS.version = 2.0. El readfis
%     del toolkit rechaza una funcion de pertenencia sin parametros, asi
%     que un fichero escrito desde un modelo con entradas nomf no se
%     puede volver a leer con readfis; guarde esos modelos como
%     estructuras.
%   - evalfis falla (un indice fuera de limites) en un punto en el que no
%     se activa ninguna regla de una salida, lo que un modelo de pocas
%     reglas encuentra mas a menudo; la evaluacion propia de la biblioteca
%     (tsk eval) da 0 para esa salida.
%   - Estas notas valen para el fuzzy-logic-toolkit de GNU Octave 0.4.6
%     (Debian 12) y 0.6.2 por igual. 0.6.2 anade las funciones de
%     pertenencia linsmf y linzmf; subsistema no lee ninguna de ellas
%     ("Membership function was not identified."). 0.4.6 imprime "Type
%     'help evalfis' for more information." antes de los errores de
%     evalfis, showrule y writefis.
%
%   Errores. subsistema no lanza ningun error: imprime un informe y
%   vuelve sin resultado (llamada como FIS = SUBSISTEMA(...), Octave
%   informa entonces de que el valor de la derecha no esta definido). Las lineas que explican el fallo (de las comprobaciones FIS,
%   de readfis o de la comprobacion de un indice de regla) van primero; el
%   informe va al final, con la forma
%       ??? Error using ==> subsistema.cpp
%       MENSAJE
%   Los mensajes:
%   "Error in number of arguments. of in, see the help."
%       subsistema recibe exactamente tres argumentos.
%   "Error in number of arguments. of out, see the help."
%       subsistema devuelve un resultado; se le pidieron mas.
%   "Empty and NaN matrices are not valid inputs arguments."
%       Un argumento esta vacio, o su primer elemento es NaN.
%   "Error in inputs arguments The sizes of Outputs and Rules must be the
%    same, see the help."
%       SALIDAS y REGLAS difieren en su numero de filas o de columnas.
%   "Error in inputs arguments, see the help."
%       SALIDAS y REGLAS son matrices, no vectores; o contienen mas pares
%       de los que cualquier modelo puede conservar, y antes se imprime
%       "Too many pairs of indices: at most 2097152 rules can be kept."
%   "Error reading model."
%       No se pudo leer MODELO: una estructura que no es un FIS aceptado
%       (las lineas anteriores dicen que comprobacion fallo), un fichero
%       que readfis o el lector TXT no pueden leer, un nombre que no
%       termina en fis ni en txt, o un argumento de otra clase. Para un
%       fichero FIS, lo que readfis imprimio va primero; en GNU Octave no
%       se muestra el texto del error que lanzo readfis.
%   "Error in inputs arguments, see the help.
%    Asegurese de haber empleado al menos una regla por salida
%    y que los indices no sobrepasen los limites del sistema."
%       Alguna salida del modelo no tiene ninguna regla elegida, o un
%       numero de SALIDAS o REGLAS no corresponde a ninguna salida o regla
%       del modelo (antes se imprime "Rule limit exceeded." para un numero
%       de regla fuera de rango).
%   "Error writing FIS."
%       No se pudo escribir el modelo reducido en el resultado.
%   Si la memoria se agota durante un paso, va primero
%   "Not enough memory for this call." y despues el informe de ese paso
%   ("Error reading model.", el informe sobre los indices o
%   "Error writing FIS.").
%
%   Ejemplo:
%       fis = subsistema('greenhouse.fis', [1 1 2 2], [1 4 2 5]);
%       showrule(fis)
%       fis.aggMethod = 'sum';
%       evalfis([22 70 10], fis)
%
%   Vease tambien subsystem, tsknormalize, readfis, evalfis, showrule.

% subsistema is a MEX function; this file holds its help text.
