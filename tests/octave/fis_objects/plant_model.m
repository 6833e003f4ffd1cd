classdef plant_model
  %PLANT_MODEL  For the tests only: an object of a class that is no FIS
  %   class, although it holds a FIS structure and has a convertToStruct.
  properties
    structure
  end
  methods
    function obj = plant_model(structure)
      obj.structure = structure;
    end
    function fis = convertToStruct(obj)
      fis = obj.structure;
    end
  end
end
